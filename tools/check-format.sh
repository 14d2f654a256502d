#!/usr/bin/env bash
# Fails when a C++ file of the tree is not in the format of .clang-format.
# A crash of clang-format on a file counts as a failure, not a pass.
set -uo pipefail
cd "$(dirname "$0")/.."
# On a fresh machine the check brings its own formatter, as make test brings
# the test packages.
command -v clang-format >/dev/null || bash tools/install-deps.sh format
if ! command -v clang-format >/dev/null; then
    echo "check-format.sh: clang-format is missing and could not be installed" >&2
    exit 1
fi
status=0
while IFS= read -r file; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "not formatted (or clang-format failed): $file" >&2
        status=1
    fi
done < <(git ls-files '*.cpp' '*.h')
[ $status -eq 0 ] && echo "format: every C++ file is formatted"
exit $status
