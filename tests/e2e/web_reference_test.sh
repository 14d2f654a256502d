#!/usr/bin/env bash
# build/web_reference, the browser tests' native side: one screen per wait in
# the test hook's shapes, the end with its exit code, and the steps it
# refuses. The browser tests rely on these shapes without a browser to show
# a broken tool as such.
set -euo pipefail
build=$1
tool="$build/web_reference"
fail() { echo "FAIL: $*"; exit 1; }

"$tool" Enter 2 7 Enter Enter | python3 -c '
import json, sys
screens = [json.loads(line) for line in sys.stdin]
states = [s["state"] for s in screens]
assert states == ["waiting"] * 5 + ["ended"], states
assert [s["wait"] for s in screens] == [1, 2, 3, 4, 5, 5], [s["wait"] for s in screens]
assert screens[-1]["exitCode"] == 0
for s in screens:
    assert (s["width"], s["height"]) == (80, 25) and len(s["rows"]) == 25
    assert all(len(row) == 80 and all(0 <= c < 256 and 0 <= a < 256 for c, a in row) for row in s["rows"])
    assert set(s["cursor"]) == {"row", "column", "visible", "shape"}
text = lambda s, r: "".join(chr(c) for c, a in s["rows"][r - 1]).rstrip()
assert text(screens[3], 1) == "Enter a Value:27", text(screens[3], 1)
assert text(screens[4], 2) == "The cube root is  2.999999972060323", text(screens[4], 2)
assert screens[1]["rows"][0][0] == [ord("E"), 0x0C], screens[1]["rows"][0][0]
' || fail "the scripted run"

# Keys that arrive together and the page's buttons; a pause shows as such.
"$tool" Enter "2 7 Enter #key-break" x | python3 -c '
import json, sys
screens = [json.loads(line) for line in sys.stdin]
row = lambda s, r: "".join(chr(c) for c, a in s["rows"][r - 1]).rstrip()
assert row(screens[2], 2) == "*Break*", row(screens[2], 2)
assert screens[-1]["state"] == "ended"
' || fail "keys together with the Break button"
[ "$("$tool" Enter Pause | tail -1 | python3 -c 'import json,sys; print(json.load(sys.stdin)["state"])')" = paused ] ||
  fail "the pause"
"$tool" --cols 40 --rows 50 | python3 -c '
import json, sys
s = json.loads(sys.stdin.readline())
assert (s["width"], s["height"], len(s["rows"]), len(s["rows"][0])) == (40, 50, 50, 40)
' || fail "the 40x50 mode"

# What it refuses: a clear message and exit code 2.
for bad in "NoSuchKey" "Control+Nothing" "--cols 100" "--rows" "Hyper+a" "paste:"; do
    set +e
    # shellcheck disable=SC2086
    message=$("$tool" $bad 2>&1 >/dev/null)
    status=$?
    set -e
    [ "$status" -eq 2 ] || fail "'$bad': exit code $status"
    case "$message" in web_reference:*usage:*) ;; *) fail "'$bad': $message" ;; esac
done
echo "web_reference: all checks passed"
