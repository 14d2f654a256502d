#!/usr/bin/env bash
# The long fuzzing run: every fuzzer at once, each for RUNS executions or
# SECONDS seconds, whichever comes first, in the sanitizer build (whose code
# carries the coverage marks). Inputs that reach new coverage join the kept
# corpus in tests/fuzz/corpus/NAME, which is then cut to the fewest inputs
# that keep its coverage; a crash stops nothing else and is reported at the end
# with its input file.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-asan}" && pwd)
kept=$PWD/tests/fuzz/corpus
runs=${FUZZ_RUNS:-10000000}
seconds=${FUZZ_SECONDS:-1200}
logs=$build/fuzz-logs
mkdir -p "$logs"

fuzzers=()
for source in tests/fuzz/*_fuzz.cpp; do
    fuzzers+=("$(basename "$source" .cpp)")
done

for name in "${fuzzers[@]}"; do
    scratch=$build/fuzz-corpus-$name
    mkdir -p "$scratch" "$kept/$name"
    # Inputs kept for their value, given to every run and never cut.
    seeds=()
    [ -d "$PWD/tests/fuzz/seeds/$name" ] && seeds=("$PWD/tests/fuzz/seeds/$name")
    (
        # From the logs folder, where libFuzzer writes a crash's input.
        cd "$logs" &&
            ASAN_OPTIONS=detect_leaks=1 "$build/$name" -runs="$runs" -max_total_time="$seconds" \
                -max_len=512 -print_final_stats=1 "$scratch" "$kept/$name" ${seeds[@]+"${seeds[@]}"} \
                >"$name.log" 2>&1
        echo $? >"$name.status"
    ) &
done
wait

status=0
printf '| fuzzer | executions | seconds | coverage (edges) | features | result |\n'
printf '| --- | ---: | ---: | ---: | ---: | --- |\n'
for name in "${fuzzers[@]}"; do
    log=$logs/$name.log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    secs=$(grep -o 'exec/s: [0-9]*' "$log" | tail -1 | awk -v n="${execs:-0}" '{ if ($2 > 0) printf "%d", n / $2 }')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    if [ "$(cat "$logs/$name.status")" = 0 ]; then
        result="no failure"
    else
        result="FAILED: $(grep -o 'Test unit written to .*' "$log" | tail -1)"
        status=1
    fi
    printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "${execs:-?}" "${secs:-?}" "${cov:-?}" \
        "${ft:-?}" "$result"
    # The kept corpus becomes the smallest set of inputs that covers what the
    # kept and the new inputs cover together.
    merged=$build/fuzz-merged-$name
    rm -rf "$merged" && mkdir -p "$merged"
    if "$build/$name" -set_cover_merge=1 -max_len=512 "$merged" "$kept/$name" \
        "$build/fuzz-corpus-$name" >"$logs/$name.merge.log" 2>&1; then
        rm -rf "$kept/$name" && mv "$merged" "$kept/$name"
    fi
done
exit $status
