#!/usr/bin/env bash
# The terminal display in a real terminal (tmux, 80x25): display_demo draws
# through it from a live shell; the screen must hold exactly the display's
# cells (character, colours, blink), and once it has ended the terminal's
# settings must be as before: stty, cursor shown, autowrap on, no alternate
# screen, the whole screen scrolling. The bytes are recorded for what tmux
# does not show (XTSAVE, XTRESTORE, cursor shapes).
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
socket="termdisplay-$$"
export LC_ALL=C.UTF-8
tmux=(tmux -u -L "$socket" -f /dev/null)
cleanup() {
  "${tmux[@]}" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
value() { "${tmux[@]}" display-message -p -t S "$1"; }
# Waits until a file exists (the shell's marks), at most about 10 s.
wait_for_file() {
  for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done
  fail "timed out waiting for $1"
}
screen_cells() { "${tmux[@]}" capture-pane -p -e -N -t S | "$build/capture_cells"; }

"$build/display_demo" --expect </dev/null >"$work/expected"
[ "$(wc -l <"$work/expected")" -eq 2000 ] || fail "display_demo --expect printed no screen"

"${tmux[@]}" new-session -d -x 80 -y 25 -s S "env PS1='$ ' bash --norc --noprofile"
"${tmux[@]}" pipe-pane -t S -O "cat >> '$work/bytes'"
"${tmux[@]}" send-keys -t S "stty -g > '$work/before'; touch '$work/started'; '$build/display_demo'; stty -g > '$work/after'; touch '$work/ended'" Enter
wait_for_file "$work/started"

# The screen, once drawn: every cell as the display holds it.
for _ in $(seq 100); do
  screen_cells >"$work/shown"
  grep -q '^24 1 U+0061 15 0 0$' "$work/shown" && break  # "after the scroll"
  sleep 0.1
done
diff "$work/expected" "$work/shown" >"$work/diff" || { head -20 "$work/diff" >&2; fail "the screen differs from the cells"; }
[ "$(value '#{cursor_flag} #{cursor_x},#{cursor_y}')" = "1 4,9" ] || fail "cursor: $(value '#{cursor_flag} #{cursor_x},#{cursor_y}')"
[ "$(value '#{wrap_flag}')" = 0 ] || fail "autowrap is on while the display runs"
[ "$(value '#{alternate_on}')" = 0 ] || fail "the alternate screen is on"

# A resize repaints from the cells, within the top-left 80x25; the rest is blank.
"${tmux[@]}" resize-window -t S -x 100 -y 30
sleep 0.5
"${tmux[@]}" capture-pane -p -e -N -t S | "$build/capture_cells" >"$work/resized"
awk '$1 <= 25 && $2 <= 80' "$work/resized" | diff "$work/expected" - >"$work/diff" ||
  { head -20 "$work/diff" >&2; fail "the repaint after the resize differs"; }
awk '($1 > 25 || $2 > 80) && $3 != "U+0020" { bad = 1 } END { exit bad }' "$work/resized" ||
  fail "text beside the display after the resize"
"${tmux[@]}" resize-window -t S -x 80 -y 25
sleep 0.3

"${tmux[@]}" send-keys -t S q
wait_for_file "$work/ended"
sleep 0.2
cmp -s "$work/before" "$work/after" || fail "stty settings changed: $(cat "$work/before") -> $(cat "$work/after")"
[ "$(value '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden after the end"
[ "$(value '#{wrap_flag}')" = 1 ] || fail "autowrap is off after the end"
[ "$(value '#{alternate_on}')" = 0 ] || fail "the alternate screen is on after the end"
[ "$(value '#{scroll_region_upper},#{scroll_region_lower}')" = "0,24" ] ||
  fail "scroll region left at $(value '#{scroll_region_upper},#{scroll_region_lower}')"

# The bytes: modes saved and put back, shapes set and given back, each update synchronized.
"${tmux[@]}" pipe-pane -t S
bytes=$(od -An -c "$work/bytes" | tr -d ' \n')
has() { case "$bytes" in *"$1"*) ;; *) fail "no $2 in the bytes sent";; esac; }
has '033[?7;25s033[?7l' "XTSAVE and autowrap off"
has '033[?2026h' "synchronized-output start"
has '033[?2026l' "synchronized-output end"
has '033[3q' "the underline cursor (DECSCUSR 3)"
has '033[?7h033[?25h033[?7;25r' "defaults then XTRESTORE"
has '033[0q' "the user's cursor shape (DECSCUSR 0)"
case "$bytes" in *'033[?1049h'*) fail "the alternate screen was used";; esac
echo "terminal display in tmux: ok"
