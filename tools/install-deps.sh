#!/usr/bin/env bash
# Installs the Debian packages that the given purposes need, when missing:
#   tools/install-deps.sh build          the program alone (make run, make install)
#   tools/install-deps.sh build test     ... and so on; see the lists below.
# An entry "a|b" is met by either package; the first is installed when neither is.
set -euo pipefail

# One list per purpose, one line per reason; a new list is a new purpose.
build=(cmake ninja-build "g++|clang" libncurses-dev)
package=(dpkg-dev file)                          # dpkg-shlibdeps, which CPack runs
test=(clang libclang-rt-14-dev                   # the sanitizer build and its fuzzers
      libgtest-dev libgmock-dev libvterm-dev pkg-config
      tmux python3                               # the end-to-end runs
      groff-base lintian "${package[@]}")        # the manual page and the package
bench=(libbenchmark-dev)
# The cross builds: compilers, qemu-user (never its binfmt registration: hence
# no recommended packages below), localedef's sources.
cross=(g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-i686-linux-gnu qemu-user locales)
# The browser edition (make web): the compiler, and the PC console font it
# converts (console-data's default8x16).
web=(emscripten console-data)
# The browser tests (make test-web): Debian's Chromium (no browser is downloaded),
# and Node.js with npm for their driver, unless the machine has a Node.js of its own.
browser=(chromium)
command -v node >/dev/null && command -v npm >/dev/null || browser+=(nodejs npm)
# The Windows edition (make windows, make test-windows): the mingw-w64 cross
# compiler with POSIX threads, and wine to run its programs (never its binfmt
# registration: no recommended packages).
windows=(g++-mingw-w64-x86-64-posix wine wine64)
# The format check (tools/check-format.sh, which .ci/run runs first).
format=(clang-format)
purposes=(build package test bench cross web browser windows format)

[ $# -gt 0 ] || set -- build
wanted=()
for purpose in "$@"; do
    if [[ " ${purposes[*]} " != *" $purpose "* ]]; then
        echo "install-deps.sh: unknown purpose '$purpose' (${purposes[*]})" >&2
        exit 2
    fi
    list="$purpose[@]"
    wanted+=("${!list}")
done

if ! command -v dpkg-query > /dev/null; then
    echo "not a Debian-like system: make sure these are installed: ${wanted[*]}" >&2
    exit 0
fi
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for entry in "${wanted[@]}"; do
    met=no
    IFS='|' read -ra choices <<< "$entry"
    for p in "${choices[@]}"; do
        installed "$p" && met=yes && break
    done
    [ $met = yes ] || [[ " ${missing[*]-} " == *" ${choices[0]} "* ]] || missing+=("${choices[0]}")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
# No recommended packages: qemu-user's would register binfmt handlers system-wide.
install() { $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; }
install || { $SUDO apt-get update && install; }
