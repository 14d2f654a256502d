#!/usr/bin/env bash
# The generator recomputes the powers-of-ten table and checks the compiled one.
set -euo pipefail
"$1/power_table"
