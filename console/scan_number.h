// Numeric items of a typed line: decimal and radix numbers with their type
// suffixes, and the decimal conversion fixed to the bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Item type codes of an input descriptor.
inline constexpr std::uint8_t integer_item = 2;
inline constexpr std::uint8_t text_item = 3;
inline constexpr std::uint8_t single_item = 4;
inline constexpr std::uint8_t double_item = 8;
inline constexpr std::uint8_t long_item = 0x14;

struct NumberScan {
    double value = 0;
    std::size_t end = 0;          // the position after the item and the blanks behind it
    std::uint8_t terminator = 0;  // the character there; 0 at the end of the line
};

// Scans the numeric item at position of line. The line's end stands for the
// zero byte that ends a typed line (a zero byte inside it ends it too).
// Raises "Overflow" (6) or "Type mismatch" (13) through raise_error.
NumberScan scan_number(std::string_view line, std::size_t position, std::uint8_t type_code);

// The decimal conversion itself: 18 significant digits M, decimal exponent e
// (already limited to -346..314), the typed sign. Raises "Overflow".
double decimal_to_double(std::uint64_t digits, int exponent, bool negative);
