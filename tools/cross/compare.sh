#!/usr/bin/env bash
# Compares a cross build's outputs with the x86-64 build's, byte for byte, on
# both arithmetic backends (the default one and NO87's software):
#   bash tools/cross/compare.sh build-ARCH [REFERENCE_BUILD]
# numconv over the real-world corpus and over generated hard cases, numconv
# --format over generated bit patterns, and the redirected transcripts of a
# table of values that reaches every case of the cube-root search. Cross
# programs run only through build-ARCH/run.
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:?usage: compare.sh build-ARCH [REFERENCE_BUILD]}
reference=${2:-build}
# The real-world corpus of typed numbers.
corpus=tests/data/decimal-strings.txt

work=$dir/compare
rm -rf "$work"
mkdir -p "$work/inputs" "$work/x86-64" "$work/cross"
for program in numconv torvanex; do
    [ -x "$reference/$program" ] ||
        { echo "compare.sh: no $reference/$program (build the x86-64 build first)" >&2; exit 1; }
done

python3 tools/cross/number_cases.py decimal >"$work/inputs/hard_cases.txt"
python3 tools/cross/number_cases.py bits >"$work/inputs/bit_patterns.txt"
if [ ! -f "$corpus" ]; then
    echo "compare.sh: no corpus of decimal strings at $corpus" >&2
    exit 1
fi
corpora=("$corpus" "$work/inputs/hard_cases.txt")

# The values typed at the prompt: below 1, negative, 0, huge, subnormal,
# invalid, and input errors (a refusal, then the end of the input).
values=(27 8 2 1 0.5 0.001 1E-300 -27 -0.125 -1E+300 0 -0 1E+308 1.7976931348623157E+308
        4.9406564584124654E-324 2.2250738585072014E-308 1E-320 2.7E+25 123456789012345678
        1E309 1E-400 abc 1,5 "" " 64 " 1D10 "&H10" 99999999999999999999)

failures=0
# check NAME COMMAND...: runs COMMAND (a program and its arguments; input from
# $input) with the reference's program and with the cross build's runner.
check() {
    local name=$1 program=$2 status
    shift 2
    for mode in default NO87; do
        local env_args=()
        [ "$mode" = NO87 ] && env_args=(NO87="Software arithmetic.")
        status=0
        env "${env_args[@]}" "$reference/$program" "$@" <"$input" >"$work/x86-64/$name.$mode" ||
            status=$?
        echo "exit $status" >>"$work/x86-64/$name.$mode"
        status=0
        env "${env_args[@]}" "$dir/run" "$program" "$@" <"$input" >"$work/cross/$name.$mode" ||
            status=$?
        echo "exit $status" >>"$work/cross/$name.$mode"
        if ! cmp -s "$work/x86-64/$name.$mode" "$work/cross/$name.$mode"; then
            echo "DIFFERENT: $name ($mode): $work/x86-64/$name.$mode $work/cross/$name.$mode" >&2
            diff "$work/x86-64/$name.$mode" "$work/cross/$name.$mode" | head -n 10 >&2 || true
            failures=$((failures + 1))
        fi
    done
}

for input in "${corpora[@]}"; do
    check "numconv-$(basename "$input" .txt)" numconv
done
input=$work/inputs/bit_patterns.txt
check numconv-format numconv --format
for i in "${!values[@]}"; do
    input=$work/inputs/value-$i.txt
    printf '\r%s\r\r' "${values[$i]}" >"$input"
    check "transcript-$i" torvanex
done

if [ $failures -ne 0 ]; then
    echo "compare.sh: $dir: $failures outputs differ from x86-64's" >&2
    exit 1
fi
lines=$(cat "${corpora[@]}" "$work/inputs/bit_patterns.txt" | wc -l)
echo "$dir: identical to x86-64 on both backends: numconv over $lines lines" \
     "(${#corpora[@]} files, bit patterns included), ${#values[@]} transcripts"
