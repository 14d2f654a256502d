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
set -euo pipefail
build=$(cd "$1" && pwd)
program="$build/torvanex"
work=$(mktemp -d)
socket="frame-$$"
export LC_ALL=C.UTF-8
tmux=(tmux -u -L "$socket" -f /dev/null)
cleanup() {
  "${tmux[@]}" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
value() { "${tmux[@]}" display-message -p -t "$1" "$2"; }
wait_for_file() {
  for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done
  fail "timed out waiting for $1"
}
wait_for_screen() {  # session, text
  for _ in $(seq 100); do
    "${tmux[@]}" capture-pane -p -t "$1" | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  "${tmux[@]}" capture-pane -p -t "$1" >&2
  fail "timed out waiting for '$2' on the screen"
}
# The settings of the pane's terminal, read from outside.
pane_stty() { stty -g -F "$(value "$1" '#{pane_tty}')"; }
the_program() {  # the pid run.sh recorded, once the program runs under it
  wait_for_file "$work/pid"
  cat "$work/pid"
}
check_terminal_as_found() {  # session
  cmp -s "$work/before" "$work/after" || fail "stty changed: $(cat "$work/before") -> $(cat "$work/after")"
  [ "$(value "$1" '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden after the end"
  [ "$(value "$1" '#{wrap_flag}')" = 1 ] || fail "autowrap is off after the end"
}

# Redirected runs.
printf '\r27\r\r' | NO87='  emulated' "$program" >"$work/out" && rc=0 || rc=$?
[ "$rc" = 0 ] || fail "scripted run: exit code $rc"
[ "$(head -c 10 "$work/out" | od -An -c | tr -d ' ')" = 'emulated\r\n' ] ||
  fail "NO87 line: $(head -c 20 "$work/out" | od -An -c)"
"$program" </dev/null >"$work/out" && rc=0 || rc=$?
[ "$rc" = 1 ] || fail "a run ended by an error report: exit code $rc, not 1"
grep -q 'Input past end of file' "$work/out" || fail "no report of the input's end"

# A terminal too small for the display.
"${tmux[@]}" new-session -d -x 30 -y 20 -s small "env PS1='$ ' bash --norc --noprofile"
"${tmux[@]}" send-keys -t small "stty -g > '$work/before'; '$program' 2> '$work/err'; echo \$? > '$work/rc'; stty -g > '$work/after'" Enter
wait_for_file "$work/rc"
[ "$(cat "$work/rc")" = 1 ] || fail "too small: exit code $(cat "$work/rc")"
[ "$(wc -l <"$work/err")" = 1 ] && grep -q '30 columns' "$work/err" ||
  fail "too small: the reason on standard error was '$(cat "$work/err")'"
"${tmux[@]}" capture-pane -p -J -t small | tr -d '\n' | grep -q 'Error during run-time initialization' ||
  fail "too small: no start-up failure on the screen"
check_terminal_as_found small

# A stop and a continue, then the end; then a SIGTERM. A script without job
# control runs the program, so that the shell does not take the terminal while
# it is stopped.
cat >"$work/run.sh" <<SCRIPT
stty -g > '$work/before'
bash -c 'echo \$\$ > "$work/pid"; exec "$program"'
echo \$? > '$work/rc'
stty -g > '$work/after'
SCRIPT
"${tmux[@]}" new-session -d -x 80 -y 25 -s run "env PS1='$ ' bash --norc --noprofile"
keys() { for key in "$@"; do "${tmux[@]}" send-keys -t run "$key"; sleep 0.2; done; }

rm -f "$work/rc"
"${tmux[@]}" send-keys -t run "bash '$work/run.sh'" Enter
wait_for_screen run "< Press Enter to Continue >?"
pid=$(the_program)
tty=$(value run '#{pane_tty}')
[ "$(stty -g -F "$tty")" != "$(cat "$work/before")" ] || fail "the terminal was not taken"
kill -TSTP "$pid"
for _ in $(seq 50); do [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] && break; sleep 0.1; done
[ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || fail "SIGTSTP did not stop the program"
[ "$(stty -g -F "$tty")" = "$(cat "$work/before")" ] || fail "stopped, the terminal was not given back"
[ "$(value run '#{cursor_flag} #{wrap_flag}')" = "1 1" ] || fail "stopped: cursor, autowrap $(value run '#{cursor_flag} #{wrap_flag}')"
printf '\033[H\033[2J' >"$tty"  # someone else draws on the terminal meanwhile
kill -CONT "$pid"
wait_for_screen run "This Program will Figure Out A Cube Root!"
[ "$(stty -g -F "$tty")" != "$(cat "$work/before")" ] || fail "continued, the terminal was not taken again"
keys Enter 2 7 Enter
wait_for_screen run "The cube root is  2.999999972060323"
keys Enter
wait_for_file "$work/rc"
[ "$(cat "$work/rc")" = 0 ] || fail "after a stop and a continue: exit code $(cat "$work/rc")"
wait_for_screen run "Bye now...Please Come Back Soon to Quistellan!"
sleep 0.2
check_terminal_as_found run

rm -f "$work/rc" "$work/before" "$work/after" "$work/pid"
"${tmux[@]}" send-keys -t run "clear; bash '$work/run.sh'" Enter
wait_for_screen run "< Press Enter to Continue >?"
keys Enter
wait_for_screen run "Enter a Value:"
kill -TERM "$(the_program)"
wait_for_file "$work/rc"
[ "$(cat "$work/rc")" = 143 ] || fail "SIGTERM: exit status $(cat "$work/rc"), not 128 + 15"
sleep 0.2
check_terminal_as_found run
echo "start and end: ok"
