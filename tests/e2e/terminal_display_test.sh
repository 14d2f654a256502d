#!/usr/bin/env bash
# The terminal display in a real terminal (tmux, 80x25): display_demo draws
# through it from a live shell; the screen must hold exactly the display's
# cells (character, colours, blink), and once it has ended the terminal's
# settings must be as before: stty, cursor shown, autowrap on, no alternate
# screen, the whole screen scrolling. The bytes are recorded for what tmux
# does not show (XTSAVE, XTRESTORE, cursor shapes).
set -u
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
name=terminal-display
source "$here/qa_lib.sh"

screen_cells() { tm capture-pane -p -e -N -t S | "$build/capture_cells"; }

"$build/display_demo" --expect </dev/null >"$work/expected"
[ "$(wc -l <"$work/expected")" -eq 2000 ] || fail "display_demo --expect printed no screen"

new_pane display-demo 80 25
tm send-keys -t S "stty -g > '$work/before'; echo > '$work/started'; '$build/display_demo'; stty -g > '$work/after'; echo > '$work/ended'" Enter
wait_for_file "$work/started"

# The screen, once drawn: every cell as the display holds it.
for _ in $(seq 100); do
  screen_cells >"$work/shown"
  grep -q '^24 1 U+0061 15 0 0$' "$work/shown" && break  # "after the scroll"
  sleep 0.1
done
diff "$work/expected" "$work/shown" >"$work/diff" || { head -20 "$work/diff" >&2; fail "the screen differs from the cells"; }
[ "$(flags '#{cursor_flag} #{cursor_x},#{cursor_y}')" = "1 4,9" ] || fail "cursor: $(flags '#{cursor_flag} #{cursor_x},#{cursor_y}')"
[ "$(flags '#{wrap_flag}')" = 0 ] || fail "autowrap is on while the display runs"
[ "$(flags '#{alternate_on}')" = 0 ] || fail "the alternate screen is on"

# A resize repaints from the cells, within the top-left 80x25; the rest is blank.
tm resize-window -t S -x 100 -y 30
sleep 0.5
tm capture-pane -p -e -N -t S | "$build/capture_cells" >"$work/resized"
awk '$1 <= 25 && $2 <= 80' "$work/resized" | diff "$work/expected" - >"$work/diff" ||
  { head -20 "$work/diff" >&2; fail "the repaint after the resize differs"; }
awk '($1 > 25 || $2 > 80) && $3 != "U+0020" { bad = 1 } END { exit bad }' "$work/resized" ||
  fail "text beside the display after the resize"
tm resize-window -t S -x 80 -y 25
sleep 0.3

tm send-keys -t S q
wait_for_file "$work/ended"
sleep 0.2
# The bytes: modes saved and put back, shapes set and given back; no
# synchronized-update brackets, since tmux 3.3a does not answer the question.
tm pipe-pane -t S
terminal_as_found
bytes=$(od -An -c "$work/bytes" | tr -d ' \n')
has() { case "$bytes" in *"$1"*) ;; *) fail "no $2 in the bytes sent";; esac; }
has '033[?7;25s033[?7l' "XTSAVE and autowrap off"
case "$bytes" in *'033[?2026h'*) fail "updates bracketed where the terminal did not say it can";; esac
has '033[3q' "the underline cursor (DECSCUSR 3)"
has '033[?7h033[?25h033[?7;25r' "defaults then XTRESTORE"
has '033[0q' "the user's cursor shape (DECSCUSR 0)"
case "$bytes" in *'033[?1049h'*) fail "the alternate screen was used";; esac
verdict
