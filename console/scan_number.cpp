// Numeric items of a typed line. A decimal number keeps its first 18
// significant digits and a decimal exponent and is converted through the
// extended format and the powers-of-ten table, so that every typed text gives
// the same double, to the bit, on either arithmetic backend. A radix number
// is an integer of at most 32 bits.
#include "console/scan_number.h"

#include <algorithm>
#include <cstring>

#include "arithmetic/extended.h"
#include "console/power_of_ten_table.h"
#include "runtime/raise_error.h"

namespace {

constexpr int held_digits = 18;
constexpr int lowest_decimal_exponent = -346;
constexpr int highest_decimal_exponent = 314;
constexpr int exponent_cap = 32767;

// 2^1024 - 2^970, the midpoint between the largest double and 2^1024: from
// here on the value would round to an infinity.
constexpr Extended double_overflow_limit{0xFFFFFFFFFFFFFC00, 17406};

// Integers as written are only compared with 32-bit bounds; beyond this the
// exact value no longer matters.
constexpr std::int64_t integer_saturation = std::int64_t{1} << 40;

constexpr std::uint64_t powers_of_ten[held_digits + 1] = {
    1,
    10,
    100,
    1000,
    10000,
    100000,
    1000000,
    10000000,
    100000000,
    1000000000,
    10000000000,
    100000000000,
    1000000000000,
    10000000000000,
    100000000000000,
    1000000000000000,
    10000000000000000,
    100000000000000000,
    1000000000000000000,
};

// The typed line up to its end, which a zero byte inside it also marks.
class LineReader {
public:
    LineReader(std::string_view line, std::size_t position)
        : line_(line.substr(0, std::min(line.size(), line.find('\0')))),
          position_(std::min(position, line_.size())) {}

    // The character at the position, or 0 at the end of the line.
    std::uint8_t peek() const {
        return position_ < line_.size() ? static_cast<std::uint8_t>(line_[position_]) : 0;
    }
    void advance() { ++position_; }
    std::size_t position() const { return position_; }

    // Blanks, tabs and line feeds: what stands between items.
    void skip_separators() {
        while (peek() == ' ' || peek() == '\t' || peek() == '\n')
            advance();
    }
    // Inside a decimal number carriage returns are passed over too.
    void skip_inner_blanks() {
        while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')
            advance();
    }

private:
    std::string_view line_;
    std::size_t position_;
};

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }
std::uint8_t upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

struct DecimalNumber {
    bool negative = false;
    std::uint64_t digits = 0;                // the first significant digits, at most 18
    int digit_count = 0;                     // how many of them digits holds
    std::int64_t digits_before_point = 0;    // every mantissa digit before the point
    std::int64_t leading_zeros = 0;          // zeros before the first nonzero digit, both sides
    std::int64_t integer = 0;                // the mantissa as an integer, saturated
    int exponent = 0;                        // the exponent part, -32767..32767
    bool has_point = false;
    bool has_exponent_letter = false;
};

// Sign, mantissa with at most one point, "D" or "E" exponent; blanks, tabs,
// line feeds and carriage returns are passed over anywhere inside.
DecimalNumber read_decimal(LineReader& in) {
    DecimalNumber number;
    in.skip_inner_blanks();
    if (in.peek() == '+' || in.peek() == '-') {
        number.negative = in.peek() == '-';
        in.advance();
    }
    for (;;) {
        in.skip_inner_blanks();
        std::uint8_t c = in.peek();
        if (is_digit(c)) {
            int digit = c - '0';
            if (digit == 0 && number.digit_count == 0) {
                ++number.leading_zeros;
            } else if (number.digit_count < held_digits) {
                number.digits = number.digits * 10 + static_cast<std::uint64_t>(digit);
                ++number.digit_count;
            }
            if (!number.has_point)
                ++number.digits_before_point;
            number.integer = std::min(number.integer * 10 + digit, integer_saturation);
        } else if (c == '.' && !number.has_point) {
            number.has_point = true;
        } else {
            break;
        }
        in.advance();
    }
    if (upper(in.peek()) == 'D' || upper(in.peek()) == 'E') {
        number.has_exponent_letter = true;
        in.advance();
        in.skip_inner_blanks();
        bool negative_exponent = false;
        if (in.peek() == '+' || in.peek() == '-') {
            negative_exponent = in.peek() == '-';
            in.advance();
        }
        for (;;) {
            in.skip_inner_blanks();
            if (!is_digit(in.peek()))
                break;
            number.exponent = std::min(number.exponent * 10 + (in.peek() - '0'), exponent_cap);
            in.advance();
        }
        if (negative_exponent)
            number.exponent = -number.exponent;
    }
    return number;
}

double decimal_value(const DecimalNumber& number) {
    if (number.digit_count == 0)
        return 0;  // no digit but zeros: +0, whatever the sign
    std::uint64_t digits = number.digits * powers_of_ten[held_digits - number.digit_count];
    std::int64_t exponent = number.exponent + number.digits_before_point - number.leading_zeros -
                            held_digits;
    exponent = std::clamp<std::int64_t>(exponent, lowest_decimal_exponent, highest_decimal_exponent);
    return decimal_to_double(digits, static_cast<int>(exponent), number.negative);
}

struct RadixNumber {
    std::uint32_t bits = 0;    // the accumulated value, negated in two's complement by "-"
    bool out_of_range = false; // more digits than 32 bits hold
};

// "&H" hexadecimal, "&O" or "&" octal; no blanks inside.
RadixNumber read_radix(LineReader& in) {
    in.advance();  // the "&"
    int base = 8;
    if (upper(in.peek()) == 'H') {
        base = 16;
        in.advance();
    } else if (upper(in.peek()) == 'O') {
        in.advance();
    }
    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.advance();
    }
    RadixNumber number;
    std::uint64_t value = 0;
    for (;;) {
        std::uint8_t c = upper(in.peek());
        int digit = is_digit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : base;
        if (digit >= base)
            break;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFF) {
            number.out_of_range = true;
            value &= 0xFFFFFFFF;  // keeps the accumulation bounded; the value is refused anyway
        }
        in.advance();
    }
    number.bits = static_cast<std::uint32_t>(value);
    if (negative)
        number.bits = 0u - number.bits;
    return number;
}

// The 32-bit value as signed; when its upper half is zero, its lower half as
// a signed 16-bit number, unless the "&" suffix asks for the long reading.
std::int32_t radix_reading(std::uint32_t bits, bool long_reading) {
    if ((bits >> 16) == 0 && !long_reading)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
    return static_cast<std::int32_t>(bits);
}

// A "%" or "&" suffix asks for an integer, written without point or
// exponent letter, within the range of its type.
bool fits_integer_suffix(const DecimalNumber& number, std::int64_t lowest, std::int64_t highest) {
    if (number.has_point || number.has_exponent_letter)
        return false;
    std::int64_t value = number.negative ? -number.integer : number.integer;
    return value >= lowest && value <= highest;
}

constexpr std::int64_t int16_lowest = -32768, int16_highest = 32767;
constexpr std::int64_t int32_lowest = -2147483648LL, int32_highest = 2147483647LL;

}  // namespace

// Every type code converts as a double item; the program asks for no other
// numeric type.
NumberScan scan_number(std::string_view line, std::size_t position, std::uint8_t /*type_code*/) {
    LineReader in(line, position);
    in.skip_separators();
    double value = 0;
    if (in.peek() == '&') {
        RadixNumber number = read_radix(in);
        std::uint8_t suffix = in.peek();
        bool long_reading = suffix == '&';
        if (suffix == '#' || suffix == '!' || suffix == '%' || suffix == '&')
            in.advance();
        std::int32_t reading = radix_reading(number.bits, long_reading);
        if (suffix == '%' && (number.out_of_range || reading < int16_lowest || reading > int16_highest))
            raise_error(type_mismatch_error);
        if (suffix == '&' && number.out_of_range)
            raise_error(type_mismatch_error);
        if (number.out_of_range)
            raise_error(overflow_error);
        value = reading;
    } else {
        DecimalNumber number = read_decimal(in);
        in.skip_inner_blanks();
        std::uint8_t suffix = in.peek();
        if (suffix == '#' || suffix == '!' || suffix == '%' || suffix == '&')
            in.advance();
        if (suffix == '%' && !fits_integer_suffix(number, int16_lowest, int16_highest))
            raise_error(type_mismatch_error);
        if (suffix == '&' && !fits_integer_suffix(number, int32_lowest, int32_highest))
            raise_error(type_mismatch_error);
        value = decimal_value(number);
    }
    in.skip_separators();
    return NumberScan{value, in.position(), in.peek()};
}

double decimal_to_double(std::uint64_t digits, int exponent, bool negative) {
    if (digits == 0)
        return 0;
    Extended scaled = scale_by_power_of_ten(ext_from_int64(static_cast<std::int64_t>(digits)),
                                            exponent);
    bool below_limit = scaled.biased_exponent() != double_overflow_limit.biased_exponent()
                           ? scaled.biased_exponent() < double_overflow_limit.biased_exponent()
                           : scaled.significand < double_overflow_limit.significand;
    if (!below_limit)
        raise_error(overflow_error);
    double magnitude = to_double(scaled);
    return negative ? -magnitude : magnitude;
}
