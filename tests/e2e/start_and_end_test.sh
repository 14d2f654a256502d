#!/usr/bin/env bash
# Start-up and the ways out, end to end:
# - redirected runs: exit codes, and the "NO87" line before anything else;
# - in tmux, a terminal too small for the display: the start-up failure on
#   the screen, its reason on standard error, exit code 1, the terminal as it
#   was;
# - in tmux at 80x25: a stop from outside gives the terminal back; the
#   continue takes it again, repaints the screen, and the run goes on to its
#   normal end; a SIGTERM at a prompt gives the terminal back and ends the
#   process by that signal. After each end: stty as before, cursor shown,
#   autowrap on.
set -u
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
name=start-and-end
source "$here/qa_lib.sh"

# Redirected runs.
printf '\r27\r\r' | NO87='  emulated' "$program" >"$work/out" && rc=0 || rc=$?
[ "$rc" = 0 ] || fail "scripted run: exit code $rc"
[ "$(head -c 10 "$work/out" | od -An -c | tr -d ' ')" = 'emulated\r\n' ] ||
  fail "NO87 line: $(head -c 20 "$work/out" | od -An -c)"
"$program" </dev/null >"$work/out" && rc=0 || rc=$?
[ "$rc" = 1 ] || fail "a run ended by an error report: exit code $rc, not 1"
grep -q 'Input past end of file' "$work/out" || fail "no report of the input's end"

# A terminal too small for the display.
new_pane too-small 30 20
start "" "2> '$work/err'"
exited_with 1
[ "$(wc -l <"$work/err")" = 1 ] && grep -q '30 columns' "$work/err" ||
  fail "too small: the reason on standard error was '$(cat "$work/err")'"
screen_text | tr -d '\n' | grep -q 'Error during run-time initialization' ||
  fail "too small: no start-up failure on the screen"
terminal_as_found

# A stop and a continue, then the end; then a SIGTERM. A script without job
# control runs the program, so that the shell does not take the terminal while
# it is stopped.
keys_slowly() { for key in "$@"; do keys "$key"; sleep 0.2; done; }

new_pane stop-and-continue 80 25
start_without_job_control
wait_for_text "< Press Enter to Continue >?"
pid=$(the_pid)
tty=$(flags '#{pane_tty}')
[ "$(stty -g -F "$tty")" != "$(cat "$work/before")" ] || fail "the terminal was not taken"
kill -TSTP "$pid"
for _ in $(seq 50); do [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] && break; sleep 0.1; done
[ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || fail "SIGTSTP did not stop the program"
[ "$(stty -g -F "$tty")" = "$(cat "$work/before")" ] || fail "stopped, the terminal was not given back"
[ "$(flags '#{cursor_flag} #{wrap_flag}')" = "1 1" ] || fail "stopped: cursor, autowrap $(flags '#{cursor_flag} #{wrap_flag}')"
printf '\033[H\033[2J' >"$tty"  # someone else draws on the terminal meanwhile
kill -CONT "$pid"
wait_for_text "This Program will Figure Out A Cube Root!"
[ "$(stty -g -F "$tty")" != "$(cat "$work/before")" ] || fail "continued, the terminal was not taken again"
keys_slowly Enter 2 7 Enter
wait_for_text "The cube root is  2.999999972060323"
keys_slowly Enter
exited_with 0
wait_for_text "Bye now...Please Come Back Soon to Quistellan!"
sleep 0.2
terminal_as_found

new_pane sigterm 80 25
start_without_job_control
wait_for_text "< Press Enter to Continue >?"
keys_slowly Enter
wait_for_text "Enter a Value:"
kill -TERM "$(the_pid)"
exited_with 143  # 128 + 15
sleep 0.2
terminal_as_found
verdict
