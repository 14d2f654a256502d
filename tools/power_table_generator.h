// Recomputes the powers-of-ten table with exact integer arithmetic and checks
// the table compiled into the program against it. Shared by the generator
// program (build/power_table) and the unit test.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <vector>

#include "console/power_of_ten_table.h"
#include "tools/big_unsigned.h"

// numerator / denominator rounded to a 64-bit significand, to nearest, ties
// to even; the extended format's exponent range is taken as unbounded.
inline Extended round_to_extended(const BigUnsigned& numerator, const BigUnsigned& denominator) {
    int shift = numerator.bit_length() - denominator.bit_length() - 64;
    BigUnsigned quotient, remainder, divisor;
    for (;;) {
        BigUnsigned scaled = shift < 0 ? numerator << -shift : numerator;
        divisor = shift > 0 ? denominator << shift : denominator;
        BigUnsigned::divide(scaled, divisor, quotient, remainder);
        if (quotient.bit_length() > 64)
            ++shift;
        else if (quotient.bit_length() < 64)
            --shift;
        else
            break;
    }
    std::uint64_t significand = quotient.low64();
    int half = compare(remainder << 1, divisor);
    if (half > 0 || (half == 0 && (significand & 1) != 0)) {
        if (++significand == 0) {
            significand = std::uint64_t{1} << 63;
            ++shift;
        }
    }
    // value = significand × 2^(biased exponent − 16383 − 63)
    return Extended{significand, static_cast<std::uint16_t>(16446 + shift)};
}

// The exponents of the table in its row order.
inline std::vector<int> power_table_exponents() {
    std::vector<int> positive;
    for (int j = 1; j <= 7; ++j)
        positive.push_back(j);
    for (int j = 8; j <= 56; j += 8)
        positive.push_back(j);
    for (int j = 64; j <= 320; j += 64)
        positive.push_back(j);
    std::vector<int> all = positive;
    for (int j : positive)
        all.push_back(-j);
    return all;
}

inline Extended exact_power_of_ten(int exponent) {
    if (exponent >= 0)
        return round_to_extended(BigUnsigned::power_of_ten(exponent), BigUnsigned{1});
    return round_to_extended(BigUnsigned{1}, BigUnsigned::power_of_ten(-exponent));
}

// -1, 0 or 1 as value is below, equal to or above 10^exponent.
inline int compare_with_power_of_ten(Extended value, int exponent) {
    int shift = value.biased_exponent() - 16446;  // value = significand × 2^shift
    BigUnsigned left{value.significand}, right{1};
    if (shift >= 0)
        left = left << shift;
    else
        right = right << -shift;
    if (exponent >= 0)
        right = right * BigUnsigned::power_of_ten(exponent);
    else
        left = left * BigUnsigned::power_of_ten(-exponent);
    return compare(left, right);
}

// Prints the rows as they stand in the table's source.
inline void print_power_table(std::FILE* out) {
    for (int j : power_table_exponents()) {
        Extended value = exact_power_of_ten(j);
        int side = compare_with_power_of_ten(value, j);
        std::fprintf(out, "    {%4d, {0x%016" PRIX64 ", 0x%04X}},  // 10^%d, %s\n", j,
                     value.significand, value.sign_exponent, j,
                     side == 0  ? "exact"
                     : side > 0 ? "rounded up"
                                : "rounded down");
    }
}

// Compares every row of the compiled table with the recomputed value; writes
// each difference to report and returns how many rows differ.
inline int check_power_table(std::FILE* report) {
    std::vector<int> exponents = power_table_exponents();
    int differences = 0;
    for (std::size_t i = 0; i < exponents.size(); ++i) {
        const PowerOfTen& row = power_of_ten_table.rows[i];
        Extended expected = exact_power_of_ten(exponents[i]);
        if (row.exponent != exponents[i] || !(row.value == expected)) {
            ++differences;
            std::fprintf(report,
                         "row %zu: table has 10^%d = %016" PRIX64
                         " %04X, expected 10^%d = %016" PRIX64 " %04X\n",
                         i, row.exponent, row.value.significand, row.value.sign_exponent,
                         exponents[i], expected.significand, expected.sign_exponent);
        }
    }
    return differences;
}
