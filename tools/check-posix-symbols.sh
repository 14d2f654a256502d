#!/usr/bin/env bash
# The POSIX backend builds on Linux, macOS and FreeBSD: a built library of it
# may call none of the functions below, which one of them lacks. Checked on
# the objects' undefined symbols, whatever the objects are named:
#   check-posix-symbols.sh NM LIBRARY.a [FUNCTION...]
# A FUNCTION given after the library is allowed in it: one that the build found
# present when configured and replaces where it is absent.
# Prints each function found, with the objects that call it; fails if any.
set -euo pipefail
nm=${1:?usage: check-posix-symbols.sh NM LIBRARY.a [ALLOWED...]}
library=${2:?usage: check-posix-symbols.sh NM LIBRARY.a [ALLOWED...]}
shift 2
allowed=" $* "

# Each function (an extended pattern) and where it is missing.
absent=(
    'pipe2|macOS; FreeBSD before 10.0'
    'dup3|macOS; FreeBSD before 10.0'
    'accept4|macOS; FreeBSD before 10.0'
    'ppoll|__ppoll_chk|macOS; FreeBSD before 11.0'
    'epoll_.*|macOS, FreeBSD (Linux only)'
    'signalfd|macOS, FreeBSD (Linux only)'
    'eventfd.*|macOS; FreeBSD before 13.0'
    'timerfd_.*|macOS; FreeBSD before 14.0'
    'memfd_create|macOS; FreeBSD before 13.0'
    'sigtimedwait|macOS'
    'inotify_.*|macOS; FreeBSD before 15.0'
)

# "object: symbol" for every undefined symbol of every object in the library.
undefined=$("$nm" -A -u "$library" | awk '{ split($1, path, ":"); print path[2] ": " $NF }')
[ -n "$undefined" ] || { echo "check-posix-symbols.sh: no symbols read from $library" >&2; exit 1; }

status=0
for entry in "${absent[@]}"; do
    where=${entry##*|}
    pattern=${entry%|*}
    while IFS= read -r symbol; do
        [ -n "$symbol" ] || continue
        [[ $allowed == *" $symbol "* ]] && continue
        callers=$(grep -E ": $symbol\$" <<<"$undefined" | sed 's/:.*//' | sort -u | paste -sd ' ' -)
        echo "$(basename "$library"): $symbol (missing on $where) called by $callers"
        status=1
    done < <(sed 's/.*: //' <<<"$undefined" | grep -xE "$pattern" | sort -u || true)
done
[ $status -eq 0 ] && echo "$(basename "$library"): none of the functions that macOS or FreeBSD lack"
exit $status
