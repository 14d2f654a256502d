#!/usr/bin/env bash
# The program's own build: configured with the options left as they are, it finds
# no test, benchmark or fuzzing package (each is refused here), and builds the
# program and its manual page, no test, tool or benchmark.
set -u
build=${1:?build folder}
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake -S "$source" -B "$work/build" -G Ninja \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON > "$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "the program's build does not configure without the test packages"; exit 1; }
ninja -C "$work/build" -t targets all | sed 's/:.*//' > "$work/targets"
grep -qx torvanex "$work/targets" || fail "no target torvanex"
for target in unit_tests benchmarks numconv pty_bytes line_editor_fuzz; do
    grep -qx "$target" "$work/targets" && fail "the program's build has the target $target"
done

[ $failures -eq 0 ] && echo "program only: configures without the test packages, builds the program alone"
exit $((failures > 0))
