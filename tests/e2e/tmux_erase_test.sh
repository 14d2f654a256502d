#!/usr/bin/env bash
# tmux says what it is (secondary device attributes, type 84) and the display
# then erases in background colours there (ECH, EL, ED, new lines of the
# scroll region), which tmux's terminfo does not declare. Proof that tmux
# paints such cells: the window as a client of tmux shows it (view_client),
# checked cell by cell after 20 lines of "Redo from start" have scrolled it,
# every blank in black.
set -u
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
name=erase
source "$here/qa_lib.sh"

new_pane scrolled-window 80 25 TERM=tmux-256color
view_client
start
wait_for_text "< Press Enter to Continue >?"
keys Enter
wait_for_text "Enter a Value:"
for _ in $(seq 20); do
    keys a b c Enter
    sleep 0.1
done
sleep 0.3
{
    echo "blank 15 0"
    for row in $(seq 2 3 23); do echo "$row 1 12 0 0 \"Redo from start\""; done
    for row in $(seq 3 3 21); do echo "$row 1 12 0 0 \"Enter a Value:abc\""; done
    echo '24 1 12 0 0 "Enter a Value:"'
} > "$work/window.expected"
capture_view window
expect_view window

grep -qE $'\e\\[[0-9]+X' "$work/bytes" || fail "no ECH was sent"
grep -qF $'\e[1;24r' "$work/bytes" || fail "the window was not scrolled as a scroll region"
keys 2 7 Enter
wait_for_text "Press < Enter > Please?"
sleep 0.2
keys Enter
exited_with 0
verdict
