#!/usr/bin/env bash
# The include arrows point one way: the editions' entries (main.cpp,
# web_main.cpp, ...) -> calculator/ -> console/ + runtime/ -> arithmetic/ ->
# platform/ (its interfaces) and platform/pc/ (the PC's keyboard and
# character set, shared by all). Each backend (posix/, memory/, web/,
# windows/) sees only those and itself, and only an entry picks one. The
# browser's backend draws into a memory display, and its page (web/browser/)
# sits on the backend.
#
# The core (calculator, console, runtime, arithmetic, the interfaces and the
# shared PC code) names no interface of one system: its <...> includes are
# the C++ standard library's alone, without <csignal> and <cerrno> (the
# system's error codes are each backend's to map: platform/host.h).
#
# Every folder that holds a source is checked; a folder without a rule here
# fails the check, so that a new one gets its arrows before its first file.
# Prints every include that points the wrong way; fails if there is any.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

core="calculator console runtime arithmetic platform platform/pc"
shared="platform platform/pc"

# The folders a file in the given folder may include from; "any" for the
# entries, the tests, the tools and the benchmarks; nothing for a folder
# without a rule.
allowed() {
    case "$1" in
    . | tests | tests/* | tools | tools/* | bench | bench/*) echo "any" ;;
    calculator) echo "calculator console runtime arithmetic $shared" ;;
    console | runtime) echo "console runtime arithmetic $shared" ;;
    arithmetic) echo "arithmetic $shared" ;;
    platform) echo "platform" ;;
    platform/pc) echo "$shared" ;;
    platform/posix) echo "$shared platform/posix" ;;
    platform/memory) echo "$shared platform/memory" ;;
    platform/windows) echo "$shared platform/memory platform/windows" ;;
    platform/web) echo "$shared platform/memory platform/web" ;;
    platform/web/browser) echo "$shared platform/memory platform/web platform/web/browser" ;;
    esac
}

# Every C++ source of the tree, committed or not (build folders left out).
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp'
    else
        find . \( -name 'build' -o -name 'build-*' -o -name node_modules -o -name .git \) -prune \
            -o \( -name '*.h' -o -name '*.cpp' \) -type f -print | sed 's|^\./||'
    fi
}

# A standard library header: a bare name, no extension and no folder.
standard_header() {
    [[ "$1" =~ ^[a-z_]+$ ]] && [ "$1" != csignal ] && [ "$1" != cerrno ]
}

wrong=0
while IFS= read -r file; do
    [ -e "$file" ] || continue
    folder=$(dirname "$file")
    may=$(allowed "$folder")
    if [ -z "$may" ]; then
        echo "$file: tools/check-includes.sh has no rule for $folder/" >&2
        wrong=1
        continue
    fi
    if [ "$may" != any ]; then
        while IFS= read -r target; do
            target_folder=$(dirname "$target")
            if [[ " $may " != *" $target_folder "* ]]; then
                echo "$file includes $target: $folder/ may include only from $may" >&2
                wrong=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    fi
    if [[ " $core " == *" $folder "* ]]; then
        while IFS= read -r header; do
            if ! standard_header "$header"; then
                echo "$file includes <$header>: the core names no system's own interface" >&2
                wrong=1
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$file")
    fi
done < <(sources)
if [ "$wrong" -ne 0 ]; then
    exit 1
fi
echo "include arrows: every include points down, and the core includes only the standard library"
