#!/usr/bin/env bash
# The program built as macOS and FreeBSD build it: clang with LLVM's C++
# library (libc++) instead of GCC's. It builds with no warning, links libc++,
# and gives the same version and the same redirected transcript as this build.
set -u
build=${1:?build folder}
version=${2:?project version}
source=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/install_lib.sh"

other=$work/libcxx
cmake -S "$source" -B "$other" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
    > "$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "no clang + libc++ configure"; exit 1; }
ninja -C "$other" -j 4 torvanex > "$work/build.log" 2>&1 || { cat "$work/build.log"; fail "no clang + libc++ build"; exit 1; }
grep -A3 'warning:' "$work/build.log" && fail "the clang + libc++ build warns"
ldd "$other/torvanex" | grep -q 'libc++\.so' || fail "the program does not link libc++"

[ "$("$other/torvanex" --version)" = "torvanex $version" ] || fail "--version"
for input in '\r27\r\r' '\r-.5\r\r' '\r2.7E+25\r\r' '\rx\r8\r\r'; do
    # shellcheck disable=SC2059
    printf "$input" | "$other/torvanex" > "$work/libcxx.out" 2>&1
    # shellcheck disable=SC2059
    printf "$input" | "$build/torvanex" > "$work/here.out" 2>&1
    cmp -s "$work/libcxx.out" "$work/here.out" || fail "the transcripts of $input differ"
done

verdict "clang + libc++: builds with no warning, the same transcripts"
