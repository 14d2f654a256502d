#!/usr/bin/env bash
# build/numconv over sample lines, on both arithmetic backends: the answers,
# the --format mode, hostile input, and the corpus answered alike by both.
set -euo pipefail
build=$1
numconv="$build/numconv"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf '%s\n' 27 0.01207 0.002877 1.8E308 '1E999%' 1E999 12abc '1,5' '&HFFFF' '&HFFFF&' '' \
  -1E-400 '1 2 3' 4.9E-324 -0 1.7976931348623158E308 '12%' '1.5%' '&H123456789' \
  > "$work/typed"
printf 'last line without a line feed' >> "$work/typed"
cat > "$work/expected" <<'END'
403B000000000000	" 27 "
3F88B827FA1A0CF1	" .01207 "
3F6791819D2391D6	" .002877 "
Overflow
Type mismatch
Overflow
Redo from start
Redo from start
BFF0000000000000	"-1 "
40EFFFE000000000	" 65535 "
0000000000000000	" 0 "
8000000000000000	" 0 "
405EC00000000000	" 123 "
0000000000000001	" 4.940656458412465D-324 "
0000000000000000	" 0 "
7FEFFFFFFFFFFFFF	" 1.797693134862316D+308 "
4028000000000000	" 12 "
Type mismatch
Overflow
Redo from start
END
for backend in hardware software; do
  if [ $backend = software ]; then export NO87=1; fi
  "$numconv" < "$work/typed" > "$work/got" || fail "numconv exited with $? ($backend)"
  diff "$work/expected" "$work/got" || fail "typed lines ($backend)"

  printf '%s\n' 403B000000000000 3fd5555555555555 8000000000000000 0000000000000001 \
    7FF0000000000000 7FF8000000000000 'not hex' 403B00000000000 | "$numconv" --format > "$work/got"
  printf '%s\n' '" 27 "' '" .3333333333333333 "' '" 0 "' '" 4.940656458412465D-324 "' \
    Overflow Overflow 'Not a bit pattern' 'Not a bit pattern' > "$work/expected_format"
  diff "$work/expected_format" "$work/got" || fail "--format ($backend)"

  # A zero byte ends the typed line; a line of a million digits; random bytes.
  printf '12\0abc\n' | "$numconv" > "$work/got"
  [ "$(cat "$work/got")" = "$(printf '4028000000000000\t" 12 "')" ] || fail "zero byte ($backend)"
  head -c 1000000 /dev/zero | tr '\0' 7 | "$numconv" > "$work/got"
  [ "$(cat "$work/got")" = Overflow ] || fail "long line ($backend)"
  head -c 200000 /dev/urandom > "$work/random"
  "$numconv" < "$work/random" > /dev/null || fail "random bytes ($backend)"
  "$numconv" --format < "$work/random" > /dev/null || fail "random bytes --format ($backend)"
done
unset NO87

corpus="$(dirname "$0")/../data/decimal-strings.txt"
[ -f "$corpus" ] || fail "no corpus at $corpus"
"$numconv" < "$corpus" > "$work/hardware"
NO87=1 "$numconv" < "$corpus" > "$work/software"
[ "$(wc -l < "$work/hardware")" -eq "$(wc -l < "$corpus")" ] || fail "corpus: a line without answer"
cmp "$work/hardware" "$work/software" || fail "corpus: the backends differ"
echo "numconv: all checks passed"
