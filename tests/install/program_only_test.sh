#!/usr/bin/env bash
# The program's own build: configured with the options left as they are, it finds
# no test, benchmark or fuzzing package (each is refused here), and has the
# targets of the program and its manual page, no test, tool or benchmark.
set -u
build=${1:?build folder}
source=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/install_lib.sh"

cmake -S "$source" -B "$work/build" -G Ninja \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON > "$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "the program's build does not configure without the test packages"; exit 1; }
ninja -C "$work/build" -t targets all | sed 's/:.*//' > "$work/targets"
for target in torvanex documents; do
    grep -qx "$target" "$work/targets" || fail "no target $target"
done
for target in unit_tests arithmetic_tests test_support benchmarks numconv pty_bytes line_editor_fuzz; do
    grep -qx "$target" "$work/targets" && fail "the program's build has the target $target"
done

verdict "program only: configures without the test packages, the program alone"
