#!/usr/bin/env bash
# The Debian package, built from this build folder with CPack: its fields and
# files, the unpacked program's answers (the same transcript as the built
# program's), and lintian with no error and no warning.
set -u
build=${1:?build folder}
version=${2:?project version}
source "$(dirname "$0")/install_lib.sh"

architecture=$(dpkg --print-architecture)
deb=$work/torvanex_${version}_${architecture}.deb
cpack --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; exit 1; }
[ -f "$deb" ] || { ls "$work"; fail "no $(basename "$deb")"; exit 1; }

echo "--- contents"
dpkg-deb -c "$deb" | tee "$work/contents"
files=$(awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort)
expected=$(printf '%s\n' ./usr/bin/torvanex ./usr/share/doc/torvanex/README.md \
    ./usr/share/doc/torvanex/changelog.gz ./usr/share/doc/torvanex/copyright \
    ./usr/share/man/man1/torvanex.1.gz | sort)
[ "$files" = "$expected" ] || fail "files differ: $(diff <(echo "$expected") <(echo "$files") | grep '^[<>]' | tr '\n' ' ')"
awk '{ print $2 }' "$work/contents" | grep -qv '^root/root$' && fail "a file not owned by root"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = torvanex ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = math ] || fail "Section: $(field Section)"
# The C library computed from the binary; the terminfo library, which the
# program opens itself when it has a terminal, declared.
for library in libc6 libtinfo6; do
    field Depends | grep -q "$library" || fail "Depends lacks $library: $(field Depends)"
done
[ "$(field Description | wc -l)" -gt 3 ] || fail "no long description"

echo "--- unpacked"
dpkg-deb -x "$deb" "$work/root"
program=$work/root/usr/bin/torvanex
[ "$("$program" --version)" = "torvanex $version" ] || fail "unpacked --version: $("$program" --version)"
readelf -S "$program" | grep -q '\.symtab\|\.debug_' && fail "the packaged program is not stripped"
printf '\r27\r\r' | "$program" > "$work/unpacked.out" 2>&1
status=$?
printf '\r27\r\r' | "$build/torvanex" > "$work/built.out" 2>&1
[ "$status" -eq 0 ] || fail "unpacked run: exit code $status"
cmp "$work/unpacked.out" "$work/built.out" || fail "the unpacked program's transcript differs from the built one's"
# A run without a terminal asks terminfo nothing, and does not load it.
printf '\r27\r\r' | LD_DEBUG=libs "$program" 2>&1 >/dev/null | grep -q 'libtinfo' &&
    fail "a redirected run loads the terminfo library"
zcat "$work/root/usr/share/man/man1/torvanex.1.gz" | head -n 5 | grep -q "\"torvanex $version\"" ||
    fail "the packaged manual page is not for $version"
zcat "$work/root/usr/share/doc/torvanex/changelog.gz" | head -n 1 | grep -q "^torvanex ($version) " ||
    fail "the changelog's last entry is not for $version"

echo "--- hardening"
# Debian's own check of the packaged binary: PIE, stack protector, fortified
# calls, RELRO, immediate binding. Its control-flow check fails on Debian 12
# whatever the flags, hence --nocfprotection.
hardening-check --nocfprotection "$program" | tee "$work/hardening"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "hardening-check reports a protection missing"

echo "--- lintian"
# Root runs it too (the CI container), with a note on standard error.
lintian --fail-on error,warning "$deb" 2>&1 | grep -v '^running with root privileges' | tee "$work/lintian"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors or warnings"

verdict "package: $(basename "$deb") as it should be, lintian clean"
