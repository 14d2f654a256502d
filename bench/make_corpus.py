#!/usr/bin/env python3
"""Prints the conversion benchmark's corpus of decimal texts, one a line, the
same for the same seed on every machine: 100,000 random doubles (random bit
patterns, finite and nonzero, half of them negative by their sign bit),
each printed shortest (the fewest digits that read back to it) and with 17
significant digits, then 100,000 decimal strings of 1 to 19 digits, a point
somewhere or none, an exponent from -30 to 30, a quarter of them negative.

Usage: bench/make_corpus.py [SEED [FILE]]   (default seed 2027; standard output)
"""
import random
import struct
import sys

seed = int(sys.argv[1]) if len(sys.argv) > 1 else 2027
rng = random.Random(seed)
out = []
count = 0
while count < 100000:
    bits = rng.getrandbits(64)
    if (bits >> 52) & 0x7FF == 0x7FF or bits << 1 & (2**64 - 1) == 0:
        continue
    value = struct.unpack("<d", struct.pack("<Q", bits))[0]
    out.append(repr(value))
    out.append("%.17g" % value)
    count += 1
for _ in range(100000):
    digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 19)))
    point = rng.randint(0, len(digits))
    if point < len(digits) and rng.random() < 0.5:
        digits = digits[:point] + "." + digits[point:]
    sign = "-" if rng.random() < 0.25 else ""
    out.append(f"{sign}{digits}E{rng.randint(-30, 30)}")
text = "\n".join(out) + "\n"
if len(sys.argv) > 2:
    with open(sys.argv[2], "w") as file:
        file.write(text)
else:
    sys.stdout.write(text)
