#!/usr/bin/env bash
# tmux says what it is (secondary device attributes, type 84) and the display
# then erases in background colours there (ECH, EL, ED, new lines of the
# scroll region), which tmux's terminfo does not declare. Proof that tmux
# paints such cells: the screens as a client of tmux shows them, read through
# a second tmux attached to the pane's session (its terminfo has no bce, so
# the first draws erased cells as coloured blanks there, which it captures),
# checked cell by cell: the window after 20 lines of "Redo from start" have
# scrolled it, every blank in black (calculator_test.sh reads the three
# screens the same way).
set -u
build=$(cd "${1:?build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
socket=torvanex-erase-$$
failures=0
trap 'tmux -L "$socket" kill-server 2>/dev/null; tmux -L "$socket-view" kill-server 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LC_ALL=C.UTF-8

tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s calc \
    "sh -c 'while [ ! -e $work/go ]; do sleep 0.05; done; env -u COLORTERM TERM=tmux-256color $build/torvanex; echo \$? > $work/status.new; mv $work/status.new $work/status; sleep 60'" \; \
    set -g status off
tmux -L "$socket" pipe-pane -t calc -O "cat >> '$work/bytes'"
tmux -L "$socket-view" -f /dev/null new-session -d -x 80 -y 25 -s view \
    "env -u TMUX tmux -L '$socket' attach -t calc" \; set -g status off
touch "$work/go"

wait_for() {  # text on the pane
    for _ in $(seq 1 100); do
        tmux -L "$socket" capture-pane -t calc -p | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    fail "never saw: $1"
    return 1
}
expect_view() {  # name: the client's view against $work/name.expected
    sleep 0.3
    tmux -L "$socket-view" capture-pane -t view -p -e -N > "$work/$1.capture"
    python3 "$here/tmux_screen.py" "$build" "$work/$1.capture" "$work/$1.expected" || fail "$1 screen"
}

wait_for "< Press Enter to Continue >?"

tmux -L "$socket" send-keys -t calc Enter
wait_for "Enter a Value:"
for _ in $(seq 20); do
    tmux -L "$socket" send-keys -t calc a b c Enter
    sleep 0.1
done
sleep 0.3
{
    echo "blank 15 0"
    for row in $(seq 2 3 23); do echo "$row 1 12 0 0 \"Redo from start\""; done
    for row in $(seq 3 3 21); do echo "$row 1 12 0 0 \"Enter a Value:abc\""; done
    echo '24 1 12 0 0 "Enter a Value:"'
} > "$work/window.expected"
expect_view window

grep -qE $'\e\\[[0-9]+X' "$work/bytes" || fail "no ECH was sent"
grep -qF $'\e[1;24r' "$work/bytes" || fail "the window was not scrolled as a scroll region"
tmux -L "$socket" send-keys -t calc 2 7 Enter
wait_for "Press < Enter > Please?"
sleep 0.2
tmux -L "$socket" send-keys -t calc Enter
# The pane's shell records the exit status: a loaded tmux was seen to leave
# its pane's child unreaped, with no status to show.
for _ in $(seq 200); do
    [ -e "$work/status" ] && break
    sleep 0.1
done
status=$(cat "$work/status" 2>/dev/null)
[ "$status" = 0 ] || fail "the run ended with \"$status\", not exit code 0"

[ "$failures" -eq 0 ] && echo "erasing in tmux: all passed"
exit $((failures > 0))
