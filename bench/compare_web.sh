#!/usr/bin/env bash
# The web edition's figures for bench/compare.sh, on a desktop window and on a
# phone's viewport: the page's bytes, the time to its title screen and the
# script time while it waits, each beside its anchor (bench/web_figures.mjs,
# headless Chromium). Needs `make web` and the browser
# tests' driver (`make web-driver`); without them it says so and prints no row.
#
# Prints markdown table rows: | figure | measured | anchor | ratio | goal |
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${2:-10}
if [ ! -f build-web/index.html ] || [ ! -d tests/web/node_modules/playwright-core ]; then
    echo "web figures skipped: run make web web-driver first" >&2
    exit 0
fi
node bench/web_figures.mjs "$runs" | grep '^| [a-z]' | grep -v '^| figure |'
