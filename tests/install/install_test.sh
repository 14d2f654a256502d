#!/usr/bin/env bash
# make install and make uninstall as a user runs them, into temporary roots:
# PREFIX and DESTDIR honoured, the four files in place, the program stripped
# and working, and nothing of them left after the uninstall; and the install
# with a system strip that takes no GNU options (macOS's).
set -u
build=${1:?build folder}
version=${2:?project version}
source=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/install_lib.sh"

files_under() { (cd "$1" && find . -type f | sort); }
expect_installed() {  # root, prefix
    local root=$1 prefix=$2
    local expected
    expected=$(printf ".$prefix/%s\n" bin/torvanex share/doc/torvanex/README.md share/doc/torvanex/LICENSE \
        share/man/man1/torvanex.1.gz | sort)
    [ "$(files_under "$root")" = "$expected" ] ||
        fail "installed under $root: $(files_under "$root" | tr '\n' ' ')"
    local program=$root$prefix/bin/torvanex
    [ -x "$program" ] || { fail "$program is not executable"; return; }
    readelf -S "$program" | grep -q '\.symtab\|\.debug_' && fail "$program is not stripped"
    [ "$("$program" --version)" = "torvanex $version" ] || fail "$program --version"
    printf '\r27\r\r' | "$program" | grep -q '^The cube root is  2.999999972060323' ||
        fail "$program: no cube root of 27"
    cmp -s "$root$prefix/share/doc/torvanex/LICENSE" "$source/LICENSE" ||
        fail "the licence in $root$prefix/share/doc/torvanex is not LICENSE"
    zcat "$root$prefix/share/man/man1/torvanex.1.gz" | grep -q '^\.TH TORVANEX 1' ||
        fail "no manual page in $root$prefix/share/man/man1"
}
make_in() { make -s -C "$source" BUILD="$build" "$@" > "$work/make.log" 2>&1 || { cat "$work/make.log"; fail "make $*"; }; }

make_in install DESTDIR="$work/usr-root" PREFIX=/usr
expect_installed "$work/usr-root" /usr
make_in uninstall DESTDIR="$work/usr-root" PREFIX=/usr
[ -z "$(files_under "$work/usr-root")" ] || fail "left after make uninstall: $(files_under "$work/usr-root" | tr '\n' ' ')"
[ -d "$work/usr-root/usr/share/doc/torvanex" ] && fail "make uninstall leaves share/doc/torvanex"

make_in install DESTDIR="$work/default-root"
expect_installed "$work/default-root" /usr/local

# cmake --install alone: no DESTDIR, the prefix given there.
cmake --install "$build" --prefix "$work/plain/opt" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
expect_installed "$work/plain" /opt

# A strip like macOS's: no --version, and any GNU long option refused. The
# install rules of a build configured with it, run on this build's program.
mkdir -p "$work/bin"
cat > "$work/bin/strip" <<STRIP
#!/bin/sh
for argument; do
    case \$argument in --*) echo "strip: unknown option \$argument" >&2; exit 1 ;; esac
done
echo "\$@" >> "$work/strip.calls"
STRIP
chmod +x "$work/bin/strip"
cmake -S "$source" -B "$work/other-strip" -G Ninja -DCMAKE_STRIP="$work/bin/strip" \
    > "$work/other-strip.log" 2>&1 && ninja -C "$work/other-strip" documents >> "$work/other-strip.log" 2>&1 ||
    { cat "$work/other-strip.log"; fail "configuring with another strip"; }
cp "$build/torvanex" "$work/other-strip/torvanex"
cmake --install "$work/other-strip" --prefix "$work/other-root/usr" > "$work/install.log" 2>&1 ||
    { cat "$work/install.log"; fail "cmake --install with a strip that takes no GNU options"; }
[ "$(cat "$work/strip.calls" 2>/dev/null)" = "$work/other-root/usr/bin/torvanex" ] ||
    fail "the other strip was called as: $(cat "$work/strip.calls" 2>/dev/null)"

verdict "install: make install, cmake --install and make uninstall as they should be"
