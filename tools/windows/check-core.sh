#!/usr/bin/env bash
# Compiles every source of the core (calculator, console, runtime, arithmetic,
# the interfaces in platform/ and platform/pc/) with the Windows cross
# compiler, as it is: no file of it may need a header of one system.
#   check-core.sh [COMPILER]   (default x86_64-w64-mingw32-g++-posix)
set -euo pipefail
cd "$(dirname "$0")/../.."
compiler=${1:-x86_64-w64-mingw32-g++-posix}
command -v "$compiler" >/dev/null || { echo "check-core.sh: $compiler is missing" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
sources=$(ls calculator/*.cpp console/*.cpp runtime/*.cpp arithmetic/*.cpp platform/*.cpp \
    platform/pc/*.cpp)
jobs=${JOBS:-4}
printf '%s\n' $sources | xargs -P "$jobs" -I{} sh -c \
    '"$0" -std=c++20 -Wall -Wextra -Werror -I. -DTORVANEX_VERSION=\"0\" -c "$1" -o "$2/$(echo "$1" | tr / _).o"' \
    "$compiler" {} "$out"
echo "core: $(printf '%s\n' $sources | wc -l) sources compile with $compiler"
