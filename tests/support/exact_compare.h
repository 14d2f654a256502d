// Exact comparison of numbers of the form m × 2^a × 10^b, and the exact form
// of a double: an oracle for the conversion tests that needs no library
// conversion.
#pragma once

#include <bit>
#include <cstdint>

#include "tools/big_unsigned.h"

struct ScaledInteger {
    BigUnsigned mantissa;
    int two_exponent = 0;
    int ten_exponent = 0;
};

// -1, 0 or 1 as a is below, equal to or above b.
inline int compare_exact(const ScaledInteger& a, const ScaledInteger& b) {
    BigUnsigned left = a.mantissa, right = b.mantissa;
    int twos = a.two_exponent - b.two_exponent;
    int tens = a.ten_exponent - b.ten_exponent;
    if (twos >= 0)
        left = left << twos;
    else
        right = right << -twos;
    if (tens >= 0)
        left = left * BigUnsigned::power_of_ten(tens);
    else
        right = right * BigUnsigned::power_of_ten(-tens);
    return compare(left, right);
}

// |value| = significand × 2^exponent exactly (finite values only).
struct ExactDouble {
    std::uint64_t significand;
    int exponent;
};

inline ExactDouble exact_double(double value) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    int field = static_cast<int>((bits >> 52) & 0x7FF);
    if (field == 0)
        return {fraction, -1074};
    return {fraction | (std::uint64_t{1} << 52), field - 1075};
}

// The distance between two doubles of one sign, exactly, as m × 2^e.
inline ScaledInteger exact_distance(double a, double b) {
    ExactDouble x = exact_double(a), y = exact_double(b);
    int low = x.exponent < y.exponent ? x.exponent : y.exponent;
    BigUnsigned mx = BigUnsigned{x.significand} << (x.exponent - low);
    BigUnsigned my = BigUnsigned{y.significand} << (y.exponent - low);
    return {my < mx ? mx - my : my - mx, low, 0};
}
