#!/usr/bin/env bash
# The include arrows point one way: main.cpp -> calculator/ -> console/ +
# runtime/ -> arithmetic/ -> platform/. Each platform backend (posix/,
# memory/, web/) sees only the interfaces above it, and only main.cpp (the
# browser's: web_main.cpp) picks one. The browser's backend draws into a
# memory display, and its page (web/browser/) sits on the backend.
# Prints every include that points the wrong way; fails if there is any.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The folders a file in the given folder may include from.
allowed() {
    case "$1" in
    calculator) echo "calculator console runtime arithmetic platform" ;;
    console | runtime) echo "console runtime arithmetic platform" ;;
    arithmetic) echo "arithmetic platform" ;;
    platform) echo "platform" ;;
    platform/posix) echo "platform platform/posix" ;;
    platform/memory) echo "platform platform/memory" ;;
    platform/web) echo "platform platform/memory platform/web" ;;
    platform/web/browser) echo "platform platform/memory platform/web platform/web/browser" ;;
    esac
}

wrong=0
for folder in calculator console runtime arithmetic platform platform/posix platform/memory \
    platform/web platform/web/browser; do
    may=" $(allowed "$folder") "
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        while IFS= read -r target; do
            target_folder=$(dirname "$target")
            if [[ "$may" != *" $target_folder "* ]]; then
                echo "$file includes $target: $folder/ may include only from$may" >&2
                wrong=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done
done
if [ "$wrong" -ne 0 ]; then
    exit 1
fi
echo "include arrows: every include points down"
