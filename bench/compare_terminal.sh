#!/usr/bin/env bash
# The terminal-bytes figures, each beside its anchor in the same run: every
# byte build/torvanex writes to its terminal over one scripted session,
# counted by build/pty_bytes (a pseudo-terminal of 80x25, no COLORTERM; the
# tool plays the terminal and answers its queries), rounds interleaved.
#
#   - the three screens (Enter, "2", "7", Enter, Enter) under tmux's TERM,
#     with the terminal answering as tmux 3.3 does (secondary device
#     attributes >84;0;0c), against the same session under xterm-256color;
#   - the same under tmux's TERM when the terminal answers nothing (the
#     screens drawn exactly as before), and under screen-256color (screen
#     keeps background-colour erase off: see below);
#   - the same session in a real tmux (the bytes its pane received, recorded
#     with pipe-pane), against xterm-256color;
#   - the harder session (20 invalid lines, "abc" Enter, then 27 Enter,
#     Enter), each line arriving in one write, and each key typed on its own,
#     under xterm's TERM and tmux's, against its ideal diff (no
#     synchronized-update brackets), computed by pty_bytes from the same
#     bytes (see tools/pty_bytes.cpp).
#
# Prints markdown table rows: | figure | measured | anchor | ratio | goal |
# (medians of ROUNDS rounds; the bytes vary only where a key arrives while an
# update is being written, so the spread is shown where it is not zero).
#
# Usage: bench/compare_terminal.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
[ -x "$build/torvanex" ] && [ -x "$build/pty_bytes" ] || { echo "build first: make build" >&2; exit 1; }

work=$(mktemp -d)
socket=compare-terminal-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

# The three screens in a real tmux: the program is the pane's only command,
# started once pipe-pane records, so every byte the pane gets is its own
# (the shell around it writes nothing).
real_tmux() {
    rm -f "$work/tmux.bytes" "$work/go" "$work/status"
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s S \
        "env -u COLORTERM LC_ALL=C.UTF-8 sh -c 'while [ ! -e $work/go ]; do sleep 0.05; done; $build/torvanex; echo \$? > $work/status.new; mv $work/status.new $work/status; sleep 60'" \; \
        set -g status off
    tmux -L "$socket" pipe-pane -t S -O "cat >> '$work/tmux.bytes'"
    touch "$work/go"
    local step
    for step in Enter 2 7 Enter Enter; do
        sleep 0.4
        tmux -L "$socket" send-keys -t S "$step"
    done
    # The pane's shell records the exit status: a loaded tmux was seen to
    # leave its pane's child unreaped, with no status to show.
    for _ in $(seq 100); do
        [ -e "$work/status" ] && break
        sleep 0.1
    done
    [ "$(cat "$work/status" 2>/dev/null)" = 0 ] ||
        { echo "the session in tmux did not end normally: no figure from it" >&2; exit 1; }
    tmux -L "$socket" kill-server 2>/dev/null || true
    wc -c < "$work/tmux.bytes"
}

for round in $(seq "$rounds"); do
    "$build/pty_bytes" --total "$build/torvanex" >> "$work/xterm"
    "$build/pty_bytes" --total --tmux --term tmux-256color "$build/torvanex" >> "$work/tmux"
    "$build/pty_bytes" --total --term tmux-256color "$build/torvanex" >> "$work/tmux-silent"
    "$build/pty_bytes" --total --term screen-256color "$build/torvanex" >> "$work/screen"
    real_tmux >> "$work/tmux-real"
    "$build/pty_bytes" --total --harder --lines "$build/torvanex" >> "$work/harder-lines"
    "$build/pty_bytes" --total --harder --lines --tmux --term tmux-256color "$build/torvanex" >> "$work/harder-lines-tmux"
    "$build/pty_bytes" --total --harder "$build/torvanex" >> "$work/harder"
    "$build/pty_bytes" --total --harder --tmux --term tmux-256color "$build/torvanex" >> "$work/harder-tmux"
done

python3 - "$work" <<'PY'
import statistics, sys, os
work = sys.argv[1]

def column(name, index=0):
    return [int(line.split()[index]) for line in open(os.path.join(work, name)) if line.strip()]

def figure(values):
    m = statistics.median(values)
    spread = f" ({min(values):,}–{max(values):,})" if min(values) != max(values) else ""
    return m, f"{m:,.0f}{spread}"

def row(name, measured, anchor_name, anchor, goal):
    m, text = figure(measured)
    a, anchor_text = figure(anchor)
    print(f"| {name} | {text} bytes | {anchor_name} {anchor_text} bytes | {m / a:.2f}× | {goal} |")

xterm = column("xterm")
row("terminal bytes, three screens, TERM=tmux-256color, the terminal answers as tmux 3.3",
    column("tmux"), "xterm-256color", xterm, "≤ 1.25×")
row("terminal bytes, three screens, in tmux 3.3a itself (pipe-pane)",
    column("tmux-real"), "xterm-256color", xterm, "≤ 1.25×")
row("terminal bytes, three screens, TERM=tmux-256color, no answer (drawn as before)",
    column("tmux-silent"), "xterm-256color", xterm, "— (no erase known to work)")
row("terminal bytes, three screens, TERM=screen-256color",
    column("screen"), "xterm-256color", xterm, "— (screen: no bce, see README)")
row("terminal bytes, harder session (20 × \"abc\" Enter, then 27), a line per write, xterm-256color",
    column("harder-lines"), "ideal diff", column("harder-lines", 1), "≤ 1.1×")
row("terminal bytes, harder session, a line per write, TERM=tmux-256color as tmux 3.3",
    column("harder-lines-tmux"), "ideal diff", column("harder-lines-tmux", 1), "≤ 1.1×")
row("terminal bytes, harder session, a key per write, xterm-256color",
    column("harder"), "ideal diff", column("harder", 1), "≤ 1.1×")
row("terminal bytes, harder session, a key per write, TERM=tmux-256color as tmux 3.3",
    column("harder-tmux"), "ideal diff", column("harder-tmux", 1), "≤ 1.1×")
PY
