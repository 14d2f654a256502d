#!/usr/bin/env bash
# The CPU time the calculator uses while it waits at a prompt: it runs in an
# 80x25 tmux pane, and its CPU time (all threads, from /proc's schedstat, in
# nanoseconds; utime + stime in clock ticks beside it) is read before and after
# a quiet interval at the title prompt and at "Enter a Value:".
#
#   tools/idle_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 5)
set -euo pipefail
build=${1:-build}
seconds=${2:-5}
program=$(realpath "$build/torvanex")
socket=idle-cpu-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT

tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s idle "exec '$program'"
pid=$(tmux -L "$socket" display-message -p -t idle '#{pane_pid}')

wait_for() {  # text on the screen
    for _ in $(seq 100); do
        tmux -L "$socket" capture-pane -p -t idle | grep -qF "$1" && return 0
        sleep 0.05
    done
    echo "the screen never showed: $1" >&2
    exit 1
}

# CPU time of every thread of the process so far, in nanoseconds.
cpu_ns() {
    local total=0 run _
    for task in /proc/"$pid"/task/*; do
        read -r run _ < "$task/schedstat"
        total=$((total + run))
    done
    echo "$total"
}

# utime + stime of the process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' /proc/"$pid"/stat; }

measure() {  # label
    sleep 0.5  # let the screen's update go out first
    local ns0 ticks0 ns1 ticks1
    ns0=$(cpu_ns); ticks0=$(cpu_ticks)
    sleep "$seconds"
    ns1=$(cpu_ns); ticks1=$(cpu_ticks)
    awk -v l="$1" -v s="$seconds" -v ns=$((ns1 - ns0)) -v t=$((ticks1 - ticks0)) \
        -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%s: %.3f ms of CPU in %s s (utime+stime: %d ticks of 1/%d s)\n", l, ns / 1e6, s, t, hz }'
}

wait_for "< Press Enter to Continue >"
measure "title prompt"
tmux -L "$socket" send-keys -t idle Enter
wait_for "Enter a Value:"
measure "Enter a Value:"
