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

// The decimal conversion in its two halves, for the benchmarks and tools.
// scan_decimal() reads the decimal number at position (no radix form, no
// suffix) as the conversion takes it: its first 18 significant digits as an
// 18-digit integer M (0 when it has no digit but zeros), the exponent e of
// M × 10^e, limited to -346..314, and the typed sign. decimal_to_double() of
// those is the number's value; it raises "Overflow".
struct DecimalScan {
    std::uint64_t digits = 0;
    int exponent = 0;
    bool negative = false;
    bool operator==(const DecimalScan&) const = default;
};
DecimalScan scan_decimal(std::string_view line, std::size_t position);
double decimal_to_double(std::uint64_t digits, int exponent, bool negative);
