#!/usr/bin/env python3
"""Generated inputs for the cross comparisons, the same on every run.

  number_cases.py decimal   typed values at the hard places of the conversion:
                            halfway points between neighbouring doubles (exact,
                            just below, just above), subnormals, the ends of
                            the range, the longest digit strings, exponents at
                            the limits of the scan
  number_cases.py bits      16-hex-digit bit patterns: random ones over every
                            binade, subnormals, infinities and NaNs
"""
import random
import struct
import sys
from decimal import Decimal, getcontext

getcontext().prec = 1200  # every double and midpoint is exact


def double_of(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def exact(value):
    return Decimal(value)  # a double's exact decimal value


def typed(d, digits):
    """d with `digits` significant digits, as a user types it (E form)."""
    return "{:.{}E}".format(d, digits - 1)


def midpoints(bits):
    """The exact halfway point above the double `bits`, and its neighbours."""
    low = exact(double_of(bits))
    high = exact(double_of(bits + 1))
    mid = (low + high) / 2
    plain = format(mid, "f").rstrip("0").rstrip(".")
    return [plain, typed(mid, 17), typed(mid, 18), typed(mid, 19), typed(mid, 40)]


def decimal_cases(rng):
    lines = []
    specials = [
        0x0000000000000001, 0x0000000000000002, 0x000FFFFFFFFFFFFF, 0x0010000000000000,
        0x0010000000000001, 0x3FEFFFFFFFFFFFFF, 0x3FF0000000000000, 0x3FF0000000000001,
        0x4340000000000000, 0x433FFFFFFFFFFFFF, 0x7FEFFFFFFFFFFFFE, 0x000FFFFFFFFFFFFE,
        0x44B52D02C7E14AF6, 0x3E112E0BE826D694,  # 1E23, 1E-9 neighbourhoods
    ]
    for bits in specials:
        lines += midpoints(bits)
    for _ in range(300):  # random halfway points over every binade
        bits = rng.getrandbits(63) % 0x7FEFFFFFFFFFFFFF
        lines += midpoints(bits)
    # The ends of the range and past them.
    lines += ["1.7976931348623157E+308", "1.7976931348623158E+308", "1.7976931348623159E+308",
              "1.797693134862315807937289714053E+308", "1.8E308", "1E309", "-1E309",
              "4.9406564584124654E-324", "2.4703282292062327E-324", "2.4703282292062328E-324",
              "2.2250738585072011E-308", "2.2250738585072014E-308", "1E-324", "1E-325",
              "1E-400", "-1E-400", "1D308", "1D-308", "1E+32767", "1E-32768", "1E+99999",
              "1E-99999", "0E+99999", ".0000000000000000000000000000001E+30",
              "100000000000000000000000000000000000000E-38"]
    # The longest digit strings: eighteen digits are kept, the rest are ignored.
    for count in (17, 18, 19, 20, 36, 250):
        lines.append("9" * count)
        lines.append("1" + "0" * (count - 2) + "1")
        lines.append("0." + "9" * count)
        lines.append("-" + "12345678901234567890" * (count // 20 + 1))
    for _ in range(300):  # random long texts around every exponent
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(15, 25)))
        exponent = rng.randint(-345, 330)
        lines.append("{}.{}E{:+d}".format(digits[0], digits[1:], exponent))
    return lines


def bit_cases(rng):
    lines = []
    for binade in range(0x800):  # every exponent, both signs
        for _ in range(4):
            sign = rng.getrandbits(1) << 63
            lines.append(sign | (binade << 52) | rng.getrandbits(52))
    for _ in range(4000):  # subnormals and the edges of each binade
        lines.append(rng.getrandbits(52) | (rng.getrandbits(1) << 63))
        lines.append((rng.getrandbits(11) << 52) | rng.choice([0, 1, 0xFFFFFFFFFFFFF]))
    for _ in range(10000):
        lines.append(rng.getrandbits(64))
    lines += [0, 1 << 63, 0x7FF0000000000000, 0xFFF0000000000000, 0x7FF8000000000000,
              0x7FF0000000000001, 0xFFFFFFFFFFFFFFFF]
    return ["{:016X}".format(bits) for bits in lines]


def main():
    rng = random.Random(12)
    kind = sys.argv[1] if len(sys.argv) == 2 else ""
    if kind == "decimal":
        lines = decimal_cases(rng)
    elif kind == "bits":
        lines = bit_cases(rng)
    else:
        sys.exit("usage: number_cases.py decimal|bits")
    sys.stdout.write("\n".join(lines) + "\n")


main()
