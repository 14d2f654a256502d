#!/usr/bin/env bash
# The Windows edition on wine's console, against the in-memory platform's
# run of the same keys: each case types its steps as console key records
# (build-windows/console_driver.exe, on the program's own console inside a
# tmux pane: tmux gives wine a console) and compares every screen, cell for
# cell with its colours, with build/web_reference's; then the exit code, the
# last screen and what the printer received.
#   bash tests/windows/console_test.sh BUILD-WINDOWS REFERENCE-BUILD
set -euo pipefail
windows=$(cd "${1:?usage: console_test.sh BUILD-WINDOWS REFERENCE-BUILD}" && pwd)
reference=$(cd "${2:?usage: console_test.sh BUILD-WINDOWS REFERENCE-BUILD}" && pwd)
work=$(mktemp -d)
socket=torvanex-windows-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
failures=0
# The program's environment is the cases' own.
unset TORVANEX_PRINTER NO87

# A Windows path for a file here (wine's Z: drive is the root).
windows_path() { echo "Z:${1//\//\\}"; }

# run_in_console NAME COLUMNS ROWS COMMAND: runs COMMAND in a pane of that
# size and waits (60 s at most) for it to end; its exit code in NAME.status.
run_in_console() {
    local name=$1 columns=$2 rows=$3 command=$4
    local done=$work/$name.status
    tmux -L "$socket" new-session -d -s "$name" -x "$columns" -y "$rows" \
        "$command; echo \$? > '$done.new'; mv '$done.new' '$done'; sleep 600"
    for _ in $(seq 600); do
        [ -f "$done" ] && return 0
        sleep 0.1
    done
    echo "timeout" >"$done"
}

# check NAME [--no87 TEXT] [--size COLUMNSxROWS [--cols 40]] [VAR=VALUE...] -- STEP...
check() {
    local name=$1 vars=() options=() columns=80 rows=25
    shift
    while [ "$1" != -- ]; do
        if [ "$1" = --no87 ]; then options+=(--no87 "$2"); vars+=("NO87=$2"); shift 2; continue; fi
        if [ "$1" = --size ]; then columns=${2%x*}; rows=${2#*x}; shift 2; continue; fi
        if [ "$1" = --cols ]; then options+=(--cols "$2"); shift 2; continue; fi
        vars+=("$1")
        shift
    done
    shift
    "$reference/web_reference" "${options[@]}" "$@" >"$work/$name.jsonl"
    local quoted=""
    for word in "$work/$name.jsonl" "$work/$name.report" "${vars[@]}" -- \
        "$windows/torvanex.exe" "$@"; do
        quoted+=" $(printf '%q' "$word")"
    done
    run_in_console "$name" "$columns" "$rows" "'$windows/run' console_driver$quoted"
    if [ -f "$work/$name.report" ] && head -n 1 "$work/$name.report" | grep -q '^PASS '; then
        echo "ok: $name: $(head -n 1 "$work/$name.report")"
    else
        echo "FAIL: $name (driver exit $(cat "$work/$name.status"))"
        cat "$work/$name.report" 2>/dev/null || echo "(no report: the driver did not run)"
        failures=$((failures + 1))
    fi
}

# check_way_out NAME CODE TEXT [--size COLUMNSxROWS] [VAR=VALUE...] -- STEP...:
# a way out the in-memory run cannot take; its exit code, its last screen's
# TEXT, and the console put back as found.
check_way_out() {
    local name=$1 code=$2 text=$3 words=() columns=80 rows=25
    shift 3
    if [ "$1" = --size ]; then
        columns=${2%x*}
        rows=${2#*x}
        shift 2
    fi
    for word in "exit:$code:$text" "$work/$name.report" "$@"; do
        [ "$word" = -- ] && word=(-- "$windows/torvanex.exe") || word=("$word")
        for w in "${word[@]}"; do words+=("$(printf '%q' "$w")"); done
    done
    run_in_console "$name" "$columns" "$rows" "'$windows/run' console_driver ${words[*]}"
    if [ -f "$work/$name.report" ] && head -n 1 "$work/$name.report" | grep -q '^PASS '; then
        echo "ok: $name: $(head -n 1 "$work/$name.report")"
    else
        echo "FAIL: $name (driver exit $(cat "$work/$name.status"))"
        cat "$work/$name.report" 2>/dev/null || echo "(no report: the driver did not run)"
        failures=$((failures + 1))
    fi
}

printer=$work/printer.txt
check scripted_run -- Enter "2 7 Enter" Enter Enter
check scripted_run_no87 --no87 "Software arithmetic." -- Enter 2 7 Enter Enter Enter
# The display in the window's top-left corner, the rest of a larger window
# blank; 40 columns in a window of 40 to 79.
check larger_window --size 100x30 -- Enter "2 7 Enter" Enter Enter
check forty_columns --size 60x25 --cols 40 -- Enter "2 7 Enter" Enter Enter
check redo_from_start -- Enter "paste:1,5" Enter "2 7" Enter Enter Enter
check editing_keys -- Enter "1 2 3" Home Delete End Backspace "9 9" ArrowLeft Insert 7 \
    Control+ArrowLeft "4" Escape "6 4" Tab Backspace Enter Enter Enter
check ctrl_break -- Enter "2 7" Control+Pause x
check ctrl_break_typed_ahead -- Enter "2 7 Enter Control+Pause" x
check ctrl_scroll_lock -- Enter "2 7" Control+ScrollLock x
check ctrl_c -- Enter "2 7" Control+c x
check pause_and_a_key -- Enter Pause x "2 7 Enter" Enter Enter
check ctrl_prtsc "TORVANEX_PRINTER=$(windows_path "$printer")" -- \
    Enter Control+PrintScreen "2 7 Enter" Enter Control+PrintScreen Enter

# The echo switched on without a printer: the run-time error's report.
check_way_out no_printer 1 "Device I/O error" -- Enter Control+PrintScreen "2 7 Enter" x

# A window too small for the display: the start-up failure, its message on
# the console (which wraps it at the window's edge) and exit code 1.
check_way_out small_window 1 "the console window has 20 rows" --size 40x20 --

# No CPU while it waits: for a key, and with the result blinking. A copy of
# the program under a name of this run's own, to find its process by the
# name wine gives it (at most 15 characters).
idle_name=tvx$$.exe
idle=$work/$idle_name
cp "$windows/torvanex.exe" "$idle"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
idle_for_a_second() {
    local before
    before=$(cpu_ticks "$1")
    sleep 1
    echo $(( $(cpu_ticks "$1") - before ))
}
tmux -L "$socket" new-session -d -s idle -x 80 -y 25 "'$windows/run' '$idle'; sleep 600"
idle_result="no process"
for _ in $(seq 50); do
    pid=$(pgrep -x -- "$idle_name" | head -n 1 || true)
    [ -n "$pid" ] && tmux -L "$socket" capture-pane -p -t idle | grep -q "Press Enter" && break
    sleep 0.1
done
if [ -n "${pid:-}" ]; then
    title=$(idle_for_a_second "$pid")
    tmux -L "$socket" send-keys -t idle Enter
    sleep 0.5
    tmux -L "$socket" send-keys -t idle 2 7 Enter
    for _ in $(seq 50); do
        tmux -L "$socket" capture-pane -p -t idle | grep -q "Press < Enter >" && break
        sleep 0.1
    done
    blinking=$(idle_for_a_second "$pid")
    idle_result="title $title, blinking result $blinking"
    # At most 5 ticks of 10 ms each in a second.
    if [ "$title" -le 5 ] && [ "$blinking" -le 5 ]; then
        echo "ok: idle waits: CPU ticks in a second: $idle_result"
        idle_result=ok
    fi
fi
if [ "$idle_result" != ok ]; then
    echo "FAIL: idle waits: $idle_result"
    failures=$((failures + 1))
fi

# The window closed (the pane and its terminal gone): the run ends, as on
# a hang-up, and does not linger.
closed_name=tvc$$.exe
cp "$windows/torvanex.exe" "$work/$closed_name"
tmux -L "$socket" new-session -d -s closed -x 80 -y 25 "'$windows/run' '$work/$closed_name'"
for _ in $(seq 50); do
    tmux -L "$socket" capture-pane -p -t closed 2>/dev/null | grep -q "Press Enter" && break
    sleep 0.1
done
closed_result="it did not start"
if pgrep -x -- "$closed_name" >/dev/null; then
    tmux -L "$socket" kill-session -t closed
    closed_result="it still runs 5 s after its window closed"
    for _ in $(seq 50); do
        pgrep -x -- "$closed_name" >/dev/null || { closed_result=ok; break; }
        sleep 0.1
    done
fi
if [ "$closed_result" = ok ]; then
    echo "ok: the window closed: the run ended"
else
    echo "FAIL: the window closed: $closed_result"
    failures=$((failures + 1))
fi

if [ $failures -ne 0 ]; then
    echo "console_test.sh: $failures cases failed" >&2
    exit 1
fi
