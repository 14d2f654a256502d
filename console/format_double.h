// The printed form of a double: 16 significant digits, plain or "D" exponent
// form, with a leading sign character ("-" or a blank) and no trailing blank.
#pragma once

#include <cstdint>
#include <string_view>

struct DoubleText {
    char characters[24] = {};
    std::uint8_t length = 0;
    std::string_view view() const { return {characters, length}; }
};

// A finite value only: an infinity or a NaN raises "Overflow" (6), as the
// floating-point support traps the invalid operation of making it an integer.
DoubleText format_double(double value);
