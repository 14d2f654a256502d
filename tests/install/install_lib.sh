# Shared by the scripts that check the program as it is installed: a scratch
# folder removed on exit, failures counted, the verdict as the exit status.
#
#   build=BUILD_DIR; source "$(dirname "$0")/install_lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The script's last word: MESSAGE when all passed, exit status 1 after any failure.
verdict() {  # message
    [ "$failures" -eq 0 ] && echo "$1"
    exit $((failures > 0))
}
