#!/usr/bin/env bash
# The calculator under what happens to a program around it (tmux, from a live
# shell): a stop and continue and a resize at the final key wait, a terminal
# that goes away where no SIGHUP ends the program, a hang-up signal, keys
# typed before the program started, and its standard streams redirected or
# piped. After each run the terminal is as it was found.
#
#   bash tests/e2e/qa_signals_test.sh BUILD_DIR
set -u
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
name=signals
source "$here/qa_lib.sh"

gone_within_5s() {  # pid
    for _ in $(seq 50); do [ -d "/proc/$1" ] || return 0; sleep 0.1; done
    return 1
}

# --- At "Hit any key to return to system": stopped and continued from
# outside, the program takes the terminal again (raw mode: a single key ends
# the wait); a resize repaints the screen from the cells. ---
new_pane stop-at-the-key-wait 80 25 TERM=tmux-256color
start_without_job_control
wait_for_text "< Press Enter to Continue >?"
pid=$(the_pid)
keys C-c
wait_for_text "Hit any key to return to system"
sleep 0.3
tty=$(flags '#{pane_tty}')
kill -TSTP "$pid"
for _ in $(seq 50); do [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] && break; sleep 0.1; done
[ "$(stty -g -F "$tty")" = "$(cat "$work/before")" ] || fail "stopped, the terminal was not given back"
printf '\033[H\033[2J' > "$tty"  # someone else uses the terminal meanwhile
kill -CONT "$pid"
wait_for_text "< Press Enter to Continue >? *Break*"
[ "$(flags '#{wrap_flag} #{keypad_flag}')" = "0 1" ] || fail "continued, the terminal was not taken again"
tm resize-window -t S -x 60 -y 20
sleep 0.3
tm resize-window -t S -x 80 -y 25
wait_for_text "This Program will Figure Out A Cube Root!"
[ "$(row 6)" = "Hit any key to return to system" ] || fail "after the resize, row 6 is \"$(row 6)\""
keys q
ended_with 0

# --- The terminal goes away while SIGHUP is ignored: no signal ends the
# program, the end of its input does (the report, exit code 1). ---
new_pane hang-up-ignored 80 25 TERM=tmux-256color
tm send-keys -t S "trap '' HUP" Enter
start
wait_for_text "Enter to Continue"
pid=$(the_pid)
keys C-s  # even while paused
sleep 0.3
tm kill-session -t S
gone_within_5s "$pid" || { fail "the program outlived its terminal"; kill -KILL "$pid"; }
wait_for_file "$work/status" && [ "$(cat "$work/status")" = 1 ] ||
    fail "exit status $(cat "$work/status" 2>/dev/null), expected 1"

# --- A hang-up signal from outside: the terminal back, died by the signal. ---
new_pane sighup 80 25 TERM=xterm-256color
start
wait_for_text "< Press Enter to Continue >?"
kill -HUP "$(the_pid)"
ended_with 129

# --- Keys typed while the shell was still busy, before the program took
# the terminal: the Enter among them is Enter. ---
new_pane typed-ahead 80 25 TERM=tmux-256color
start "sleep 1;"
sleep 0.3
keys Enter 2 7 Enter
wait_for_text "The cube root is  2.999999972060323"
keys Enter
ended_with 0

# --- Standard output into a file, the keys from the terminal: the file holds
# the transcript a redirected run writes, the terminal the display. ---
new_pane stdout-to-a-file 80 25 TERM=tmux-256color
start "" "> $work/transcript"
sleep 1
keys Enter
sleep 0.3
keys 2 7 Enter
sleep 0.3
keys Enter
ended_with 0
printf '\r27\r\r' | "$program" > "$work/expected"
cmp -s "$work/transcript" "$work/expected" || fail "the transcript differs from a redirected run's"

# --- Standard input from a pipe, the display on the terminal: its echo is
# off meanwhile, and no query is sent (the answer could not be read). ---
new_pane stdin-from-a-pipe 80 25 TERM=tmux-256color
start "(sleep 1.5; printf '\\r27\\r\\r') |"
wait_for_text "< Press Enter to Continue >?"
stty -a -F "$(flags '#{pane_tty}')" | grep -q -- '-echo ' || fail "the terminal echoes while the program runs"
wait_for_text "Bye now...Please Come Back Soon to Quistellan!"
ended_with 0
grep -q $'\e\[6n' "$work/bytes" && fail "a query was sent with standard input not the terminal"

# --- Standard input at its end at once, the display on the terminal: the
# report takes two rows, and the shell's prompt comes below both. ---
new_pane stdin-at-its-end 80 25 TERM=tmux-256color
start "" "< /dev/null"
wait_for_file "$work/after"
sleep 0.3
[ "$(row 6)" = "Input past end of file in line No line number in module TORVANEX at address 1A2F" ] &&
    [ "$(row 7)" = ":0137" ] && [ "$(row 8)" = '$' ] ||
    { fail "the report and the prompt after it:"; tm capture-pane -p -t S | sed -n '5,8s/^/  | /p'; }
ended_with 1

# --- Standard output into a pipe that closes after one byte: the next write
# finds no reader, and the run ends there, quietly, by SIGPIPE, with the
# terminal it drew on given back. ---
new_pane piped-into-head 80 25 TERM=tmux-256color
rm -f "$work/status" "$work/before" "$work/after"
tm send-keys -t S "stty -g > $work/before; '$program' 2> $work/head.err | head -c 1 > $work/head; echo \${PIPESTATUS[0]} > $work/status; stty -g > $work/after" Enter
sleep 1
keys Enter
ended_with 141
[ "$(cat "$work/head")" = " " ] || fail "head got \"$(cat "$work/head")\""
[ ! -s "$work/head.err" ] || fail "standard error: $(cat "$work/head.err")"

verdict
