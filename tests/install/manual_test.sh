#!/usr/bin/env bash
# The manual page renders without a warning, carries the program's version, and
# names the same keys and environment variables as --help.
set -u
build=${1:?build folder}
version=${2:?project version}
page=$build/documents/torvanex.1
source "$(dirname "$0")/install_lib.sh"

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
head -n 5 "$page" | grep -q "^\.TH TORVANEX 1 .*\"torvanex $version\"" || fail "no .TH line with version $version"
zcat "$build/documents/torvanex.1.gz" | cmp -s - "$page" || fail "torvanex.1.gz is not the page"

# Both lists, one name a line, sorted: from --help's sections and from the
# tags of the page's sections.
names() {  # help|manual, Keys|Environment
    python3 - "$1" "$2" "$page" "$work/help" <<'PY'
import re, sys
source, section, page, help_file = sys.argv[1:5]
found = set()
if source == "help":
    text = open(help_file).read()
    body = text.split("\n" + section + ":\n", 1)[1].split("\n\n", 1)[0]
    for line in body.splitlines():
        # "  NAMES  what it does"; a continuation line starts with blanks only.
        m = re.match(r"  (\S.*?)(?:  |$)", line)
        if m:
            found.update(n.split("=")[0] for n in m.group(1).split(", "))
else:
    roff = {"Keys": "KEYS", "Environment": "ENVIRONMENT"}[section]
    lines = open(page).read().split("\n")
    start = lines.index(".SH " + roff)
    inside = lines[start + 1:]
    inside = inside[:next(i for i, l in enumerate(inside) if l.startswith(".SH "))]
    for i, line in enumerate(inside):
        if line == ".TP":
            tag = inside[i + 1]
            tag = re.sub(r"^\.(B|BR|BI)\s+", "", tag)
            tag = tag.replace('"', "").replace(r"\-", "-").replace(r"\e", "\\")
            tag = re.sub(r"\\f[BIRP]", "", tag)
            found.update(n.split("=")[0].strip() for n in re.split(r"\s*,\s*", tag))
print("\n".join(sorted(found)))
PY
}
"$build/torvanex" --help > "$work/help" || fail "--help: exit code $?"
for section in Keys Environment; do
    from_help=$(names help "$section")
    from_page=$(names manual "$section")
    [ -n "$from_help" ] || fail "--help names no $section"
    [ "$from_help" = "$from_page" ] ||
        fail "$section differ (< --help, > manual page): $(diff <(echo "$from_help") <(echo "$from_page") | grep '^[<>]' | tr '\n' ' ')"
done

verdict "manual page: renders cleanly, same keys and variables as --help"
