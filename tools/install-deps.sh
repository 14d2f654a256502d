#!/usr/bin/env bash
# Installs the packages that the given purposes need, when missing, on Debian
# and its derivatives (Ubuntu's own names where they differ):
#   tools/install-deps.sh build          the program alone (make run, make install)
#   tools/install-deps.sh build test     ... and so on; see the lists below.
#   tools/install-deps.sh --print ...    says what it would install, installs nothing
# On any other system it installs nothing: it prints what to install there for
# each purpose and exits with status 1; once that is installed, `make DEPS=no`
# skips this script. An entry "a|b" is met by either package; the first is
# installed when neither is.
set -euo pipefail

print_only=no
if [ "${1:-}" = --print ]; then
    print_only=yes
    shift
fi

# One list per purpose, one line per reason; a new list is a new purpose.
build=(cmake ninja-build "g++|clang" libncurses-dev)
package=(dpkg-dev file)                          # dpkg-shlibdeps, which CPack runs
test=(clang CLANG_RUNTIME                        # the sanitizer build and its fuzzers
      "libc++-dev|libc++-14-dev"                 # the build with LLVM's C++ library
      libgtest-dev libgmock-dev libvterm-dev pkg-config
      tmux python3                               # the end-to-end runs
      libgmp-dev                                 # the fuzzers' model of the number conversion
      groff-base lintian devscripts "${package[@]}")  # the manual page, the package, its hardening
bench=(libbenchmark-dev)
# The cross builds: compilers, qemu-user (never its binfmt registration: hence
# no recommended packages below), localedef's sources.
cross=(g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-i686-linux-gnu qemu-user locales)
# The browser edition (make web): the compiler, and the PC console font it
# converts (console-data's default8x16).
web=(emscripten console-data)
# The browser tests (make test-web): Chromium (no browser is downloaded), and
# Node.js with npm for their driver, unless the machine has a Node.js of its own.
browser=(CHROMIUM)
command -v node >/dev/null && command -v npm >/dev/null || browser+=(nodejs npm)
# The Windows edition (make windows, make test-windows): the mingw-w64 cross
# compiler with POSIX threads, and wine to run its programs (never its binfmt
# registration: no recommended packages).
windows=(g++-mingw-w64-x86-64-posix wine wine64)
# The format check (tools/check-format.sh, which .ci/run runs first).
format=(clang-format)
purposes=(build package test bench cross web browser windows format)

[ $# -gt 0 ] || set -- build
for purpose in "$@"; do
    if [[ " ${purposes[*]} " != *" $purpose "* ]]; then
        echo "install-deps.sh: unknown purpose '$purpose' (${purposes[*]})" >&2
        exit 2
    fi
done

# --- Which system: Debian, Ubuntu (and their derivatives), or another.
# TORVANEX_OS_RELEASE and TORVANEX_UNAME stand in for /etc/os-release and
# `uname -s` in the script's own test.
os_field() {  # NAME: its value in os-release, quotes removed
    sed -n "s/^$1=//p" "${TORVANEX_OS_RELEASE:-/etc/os-release}" 2>/dev/null | tr -d '"' | head -n 1
}
system=other
case ${TORVANEX_UNAME:-$(uname -s)} in
Darwin) system=macos ;;
FreeBSD) system=freebsd ;;
Linux)
    id=$(os_field ID)
    like=" $(os_field ID_LIKE) "
    if [ "$id" = ubuntu ] || [[ $like == *" ubuntu "* ]]; then
        system=ubuntu
    elif [ "$id" = debian ] || [[ $like == *" debian "* ]]; then
        system=debian
    elif [ "$id" = fedora ] || [[ $like == *" fedora "* || $like == *" rhel "* ]]; then
        system=fedora
    elif [ "$id" = arch ] || [[ $like == *" arch "* ]]; then
        system=arch
    fi
    ;;
esac

# --- Elsewhere: what to install, by that system's names (read from their
# package lists, not run here), and no pretending that it is there.
foreign() {  # SYSTEM PURPOSE: the packages there, or why there are none
    case $1:$2 in
    fedora:build) echo "cmake ninja-build gcc-c++ make ncurses-devel" ;;
    fedora:test) echo "clang compiler-rt libcxx-devel gtest-devel gmock-devel libvterm-devel pkgconf-pkg-config tmux python3 groff-base" ;;
    fedora:bench) echo "google-benchmark-devel" ;;
    fedora:browser) echo "chromium nodejs npm" ;;
    fedora:format) echo "clang-tools-extra" ;;
    arch:build) echo "cmake ninja gcc make ncurses" ;;
    arch:test) echo "clang compiler-rt libc++ gtest libvterm pkgconf tmux python groff" ;;
    arch:bench) echo "benchmark" ;;
    arch:browser) echo "chromium nodejs npm" ;;
    arch:format) echo "clang" ;;
    macos:build) echo "Xcode's command-line tools (clang, make, the terminfo library), then with Homebrew: cmake ninja" ;;
    macos:test) echo "Homebrew: llvm (clang with libFuzzer) googletest libvterm pkg-config tmux groff" ;;
    macos:bench) echo "Homebrew: google-benchmark" ;;
    macos:web) echo "Homebrew: emscripten, and the PC console font default8x16.psf.gz of Debian's console-data in /usr/share/consolefonts" ;;
    macos:browser) echo "Homebrew: node, and Chromium (brew install --cask chromium)" ;;
    macos:format) echo "Homebrew: clang-format" ;;
    freebsd:build) echo "cmake ninja gmake (clang and the terminfo library are in the base system; run make as gmake)" ;;
    freebsd:test) echo "bash googletest libvterm pkgconf tmux python3 groff" ;;
    freebsd:bench) echo "benchmark" ;;
    freebsd:browser) echo "chromium node npm" ;;
    freebsd:format) echo "llvm (its clang-format)" ;;
    *:package) echo "none: the package is a Debian package, built on Debian or Ubuntu" ;;
    *:cross) echo "none: the cross builds take their libraries from Debian's or Ubuntu's archive" ;;
    fedora:windows) echo "mingw64-gcc-c++ wine" ;;
    arch:windows) echo "mingw-w64-gcc wine" ;;
    *:windows) echo "the mingw-w64 cross compiler for x86-64 with POSIX threads, and wine" ;;
    *:build) echo "a C++20 compiler, CMake 3.18 or later, Ninja, GNU make, the terminfo library (ncurses) with its headers" ;;
    *:test) echo "clang with its sanitizer and libFuzzer run-time, LLVM's libc++, GoogleTest and GoogleMock, libvterm, pkg-config, tmux, Python 3, groff" ;;
    *:bench) echo "Google Benchmark" ;;
    *:web) echo "emscripten, and the PC console font default8x16.psf.gz of Debian's console-data in /usr/share/consolefonts" ;;
    *:browser) echo "Chromium, Node.js with npm" ;;
    *:format) echo "clang-format" ;;
    esac
}
if [ "$system" != debian ] && [ "$system" != ubuntu ]; then
    name=$(os_field PRETTY_NAME)
    case $system in
    macos) name=macOS ;;
    freebsd) name=FreeBSD ;;
    esac
    echo "install-deps.sh: this script installs packages on Debian and Ubuntu only, not on ${name:-this system}." >&2
    echo "Install these, then run make with DEPS=no (the tests' package checks need Debian's tools):" >&2
    for purpose in "$@"; do
        printf '  %-8s %s\n' "$purpose:" "$(foreign "$system" "$purpose")" >&2
    done
    exit 1
fi

# --- Debian and Ubuntu.
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
in_archive() { apt-cache show --no-all-versions "$1" >/dev/null 2>&1; }

# The sanitizers' and libFuzzer's run-time of the clang that the sanitizer
# build runs (clang++ on PATH, else the one the clang package brings): in its
# own package where the archive has one (Debian 12, Ubuntu 24.04), in the
# common files of that clang elsewhere (Ubuntu 22.04).
clang_runtime() {
    local major
    major=$(clang++ --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
    [ -n "$major" ] ||
        major=$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
    [ -n "$major" ] || major=14
    if in_archive "libclang-rt-$major-dev" || ! in_archive "libclang-common-$major-dev"; then
        echo "libclang-rt-$major-dev"
    else
        echo "libclang-common-$major-dev"
    fi
}

# Debian's chromium is a package; Ubuntu's is a snap (its chromium package only
# installs the snap), installed as one, or named when there is no snap.
snaps=()
chromium_found() {
    [ -n "${CHROMIUM:-}" ] && [ -x "$CHROMIUM" ] && return 0
    command -v chromium >/dev/null || command -v chromium-browser >/dev/null
}

wanted=()
for purpose in "$@"; do
    list="$purpose[@]"
    for entry in "${!list}"; do
        case $entry in
        CLANG_RUNTIME) wanted+=("$(clang_runtime)") ;;
        CHROMIUM)
            if [ "$system" = debian ]; then
                wanted+=(chromium)
            elif ! chromium_found; then
                if command -v snap >/dev/null; then
                    snaps+=(chromium)
                else
                    echo "install-deps.sh: Ubuntu's Chromium is a snap, and this system has no snap:" \
                         "install Chromium another way and name it in CHROMIUM=/path/to/chromium." >&2
                    exit 1
                fi
            fi
            ;;
        *) wanted+=("$entry") ;;
        esac
    done
done

missing=()
for entry in "${wanted[@]}"; do
    met=no
    IFS='|' read -ra choices <<< "$entry"
    for p in "${choices[@]}"; do
        installed "$p" && met=yes && break
    done
    [ $met = yes ] || [[ " ${missing[*]-} " == *" ${choices[0]} "* ]] || missing+=("${choices[0]}")
done
[ ${#missing[@]} -eq 0 ] && [ ${#snaps[@]} -eq 0 ] && exit 0
if [ $print_only = yes ]; then
    [ ${#missing[@]} -eq 0 ] || echo "apt-get install ${missing[*]}"
    [ ${#snaps[@]} -eq 0 ] || echo "snap install ${snaps[*]}"
    exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # No recommended packages: qemu-user's would register binfmt handlers system-wide.
    install() { $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; }
    install || { $SUDO apt-get update && install; }
fi
if [ ${#snaps[@]} -gt 0 ]; then
    echo "installing the snap: ${snaps[*]}"
    $SUDO snap install "${snaps[@]}"
fi
