# Shared by every end-to-end script that drives the calculator in tmux: a
# tmux server of its own (a private socket), a scratch folder, both cleaned up
# on exit; failures counted and the verdict as the exit status; the calculator
# run as a user runs it, from a live shell in the pane S, with every wait
# bounded and the terminal checked after every run.
#
#   build=BUILD_DIR; name=TOPIC; source "$here/qa_lib.sh"
program=$build/torvanex
work=$(mktemp -d)
socket=torvanex-$name-$$
failures=0
scenario=$name
export LC_ALL=C.UTF-8
trap 'tmux -L "$socket-view" kill-server 2>/dev/null; tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

tm() { tmux -L "$socket" "$@"; }
# A session that lives as long as the script: the server never exits between
# two panes (a new server on a socket whose old one is still going can die
# at birth).
tm -f /dev/null new-session -d -s keep -x 80 -y 25 "sleep 600"
fail() { echo "FAIL [$scenario]: $*"; failures=$((failures + 1)); }
# The script's last word: exit status 1 after any failure.
verdict() {
    [ "$failures" -eq 0 ] && echo "$name: all passed"
    exit $((failures > 0))
}
flags() { tm display-message -p -t S "$1"; }
screen_text() { tm capture-pane -p -J -t S; }
row() { tm capture-pane -p -t S | sed -n "${1}p" | sed 's/ *$//'; }
expect_row() {  # row text
    local got
    got=$(row "$1")
    [ "$got" = "$2" ] || fail "row $1 is \"$got\", expected \"$2\""
}
keys() { for key in "$@"; do tm send-keys -t S "$key"; done; }  # one write each
keys_together() { tm send-keys -t S "$@"; }                      # one write for all

# A fresh pane: columns, rows, then the environment of its shell (TERM=...).
new_pane() {  # scenario columns rows [VAR=value ...]
    scenario=$1
    local columns=$2 rows=$3
    shift 3
    tm kill-session -t S 2>/dev/null
    tm new-session -d -x "$columns" -y "$rows" -s S \
        "env -u COLORTERM -u TORVANEX_PRINTER -u NO87 $* PS1='$ ' bash --norc --noprofile"
    rm -f "$work/bytes"
    tm pipe-pane -t S -O "cat >> '$work/bytes'"
    wait_for_text '$'
}

# The pane as a user's terminal shows it. tmux paints erased cells in their
# background colour on its clients, but its capture drops that colour; a second
# tmux attached to the session as a client (its terminfo has no bce, so the
# first draws such cells as coloured blanks) captures them.
view_client() {
    tm set -t S status off  # the client shows the whole window: no status line in it
    tmux -L "$socket-view" -f /dev/null new-session -d -x "$(flags '#{pane_width}')" \
        -y "$(flags '#{pane_height}')" -s view "env -u TMUX tmux -L '$socket' attach -t S" \; \
        set -g status off
    sleep 0.3
}
capture_view() {  # name: the client's screen into $work/name.capture
    tmux -L "$socket-view" capture-pane -t view -p -e -N > "$work/$1.capture"
}
expect_view() {  # name: the capture, cell by cell, against the spans in $work/name.expected
    python3 "$here/tmux_screen.py" "$build" "$work/$1.capture" "$work/$1.expected" || fail "$1 screen"
}

# Runs the program from the pane's shell: the pid, the exit status and the
# terminal's settings before and after go into files.
start() {  # [prefix [suffix]]: e.g. "TERM=linux", "printf '\r27\r\r' |", "> file"
    rm -f "$work/pid" "$work/status" "$work/before" "$work/after"
    tm send-keys -t S "stty -g > $work/before; ${1:-} sh -c 'echo \$\$ > $work/pid; exec \"\$0\"' '$program' ${2:-}; echo \$? > $work/status; stty -g > $work/after" Enter
}

# The same from a script, where no job control takes the terminal back while
# the program is stopped from outside.
start_without_job_control() {
    rm -f "$work/pid" "$work/status" "$work/before" "$work/after"
    cat > "$work/run.sh" <<SCRIPT
stty -g > '$work/before'
sh -c 'echo \$\$ > "$work/pid"; exec "$program"'
echo \$? > '$work/status'
stty -g > '$work/after'
SCRIPT
    tm send-keys -t S "bash $work/run.sh" Enter
}

wait_for_text() {  # text anywhere on the screen (lines joined), about 10 s at most
    # Blanks the program never wrote are not on the captured screen.
    local text="${1%"${1##*[! ]}"}"
    for _ in $(seq 100); do
        screen_text | grep -qF -- "$text" && return 0
        sleep 0.1
    done
    fail "the screen never showed: $1"
    screen_text | sed 's/^/  | /'
    return 1
}

wait_for_file() {
    for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done
    fail "timed out waiting for $(basename "$1")"
    return 1
}

the_pid() { wait_for_file "$work/pid" && cat "$work/pid"; }

# The end of the run: its exit status, then the terminal exactly as found.
ended_with() {  # status
    exited_with "$1" && terminal_as_found
}

# The exit status alone, the screen left as the run left it.
exited_with() {  # status
    wait_for_file "$work/after" || { screen_text | sed 's/^/  | /'; return 1; }
    [ "$(cat "$work/status")" = "$1" ] || fail "exit status $(cat "$work/status"), expected $1"
}

terminal_as_found() {
    cmp -s "$work/before" "$work/after" || fail "stty settings changed"
    local rows
    rows=$(flags '#{pane_height}')
    local got
    got=$(flags '#{cursor_flag} #{wrap_flag} #{alternate_on} #{scroll_region_upper},#{scroll_region_lower} #{keypad_flag} #{keypad_cursor_flag}')
    [ "$got" = "1 1 0 0,$((rows - 1)) 0 0" ] ||
        fail "cursor, autowrap, alternate screen, scroll region, keypad modes after the end: $got"
    # Text the shell writes now comes in the terminal's own colours, and the
    # shell still takes commands.
    tm send-keys -t S "printf '\\033[H\\033[2J'; echo shell-after-run" Enter
    for _ in $(seq 50); do
        [ "$(row 1)" = shell-after-run ] && break
        sleep 0.1
    done
    [ "$(row 1)" = shell-after-run ] || { fail "the shell did not answer after the end"; return; }
    tm capture-pane -p -e -N -t S | "$build/capture_cells" |
        awk '$1 == 1 && $2 <= 15 && ($4 != "d" || $5 != "d" || $6 != 0) { bad = 1 } END { exit bad }' ||
        fail "the shell's text after the end is not in the terminal's default colours"
}

# The CPU time (utime + stime, in clock ticks) the process uses over 2 s.
idle_ticks() {  # pid
    local a b
    a=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    sleep 2
    b=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    echo $((b - a))
}
