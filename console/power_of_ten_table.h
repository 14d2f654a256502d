// The powers of ten that scale an extended value by a decimal exponent, each
// 10^j rounded on its own to a 64-bit significand, to nearest. The printing
// of a double and the conversion of a typed number share them, so both see
// the same rounded products.
#pragma once

#include <array>
#include <cassert>

#include "arithmetic/extended.h"

struct PowerOfTen {
    int exponent;    // j of 10^j
    Extended value;  // 10^j rounded to a 64-bit significand, to nearest
};

// The 19 positive exponents 1..7, 8..56 by 8, 64..320 by 64, then their 19
// negatives in the same order: one row per nonzero octal digit of an
// exponent below 384 in magnitude.
struct PowerOfTenTable {
    static constexpr int positive_count = 19;
    PowerOfTen rows[2 * positive_count];
};

extern const PowerOfTenTable power_of_ten_table;

// The row for 10^(±digit × 8^place), digit 1..7 (1..5 in place 2).
const PowerOfTen& power_of_ten_row(int place, int digit, bool negative);

// The factor of each octal digit of an exponent's magnitude: by sign (0 for a
// positive exponent), by place (lowest first) and by digit; none for a 0 digit.
using OctalDigitFactors = std::array<std::array<std::array<const Extended*, 8>, 3>, 2>;
extern const OctalDigitFactors octal_digit_factors;

// The factors of 10^exponent in the order they apply: one per nonzero octal
// digit of |exponent|, the lowest digit first. |exponent| must be below 384
// (the table ends at 10^±320).
inline ExtendedFactors power_of_ten_chain(int exponent) {
    bool negative = exponent < 0;
    unsigned magnitude = static_cast<unsigned>(negative ? -exponent : exponent);
    assert(magnitude < 384);
    const auto& places = octal_digit_factors[negative];
    return ExtendedFactors{{places[0][magnitude & 7], places[1][(magnitude >> 3) & 7],
                            places[2][(magnitude >> 6) & 7]}};
}
