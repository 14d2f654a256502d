// A model of the numeric item's scan and conversion, written from the
// conversion's rules alone and sharing no code with the program: the syntax
// step by step, and every rounding of the decimal conversion (each power of
// ten to a 64-bit significand, each product to 64 bits, ties to even, then
// the double) done exactly with GMP's big integers. The fuzzer holds the
// program's scan to it on every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct ModelAnswer {
    bool refused = false;    // an error was raised
    int error = 0;           // 6 "Overflow" or 13 "Type mismatch"
    std::uint64_t bits = 0;  // the double's bit pattern
    std::size_t end = 0;     // the terminator's position
    std::uint8_t terminator = 0;
};

// The double item at position of line (its end, or a zero byte in it, ends
// the line).
ModelAnswer model_scan_double(std::string_view line, std::size_t position);

// The decimal conversion alone: 18 significant digits, a decimal exponent
// already limited to -346..314, the sign.
ModelAnswer model_decimal_to_double(std::uint64_t digits, int exponent, bool negative);
