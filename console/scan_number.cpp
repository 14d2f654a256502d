// Numeric items of a typed line. A decimal number keeps its first 18
// significant digits and a decimal exponent and is converted through the
// extended format and the powers-of-ten table, so that every typed text gives
// the same double, to the bit, on either arithmetic backend. A radix number
// is an integer of at most 32 bits.
#include "console/scan_number.h"

#include <algorithm>
#include <array>
#include <bit>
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

// Character classes of the scan, one table lookup per character.
enum : std::uint8_t {
    digit_class = 1,      // 0..9
    separator_class = 2,  // blank, tab, line feed: between items
    inner_class = 4,      // the separators and carriage return: passed over inside a number
};

constexpr std::array<std::uint8_t, 256> character_classes = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = digit_class;
    for (int c : {' ', '\t', '\n'})
        classes[c] = separator_class | inner_class;
    classes['\r'] = inner_class;
    return classes;
}();

// The typed line up to its end. A zero byte inside it reads like the end:
// every loop below stops there, and the terminator it gives is 0.
class LineReader {
  public:
    LineReader(std::string_view line, std::size_t position)
        : start_(line.data()), at_(line.data() + std::min(position, line.size())),
          end_(line.data() + line.size()) {}

    // The character at the position, or 0 at the end of the line.
    std::uint8_t peek() const { return at_ != end_ ? static_cast<std::uint8_t>(*at_) : 0; }
    // For the loops of a number, which stop at the end before they look.
    bool at_end() const { return at_ == end_; }
    std::uint8_t current() const { return static_cast<std::uint8_t>(*at_); }
    bool is(std::uint8_t character_class) const {
        return (character_classes[peek()] & character_class) != 0;
    }
    void advance(std::size_t count = 1) { at_ += count; }
    std::size_t position() const { return static_cast<std::size_t>(at_ - start_); }

    // For a phase that reads the characters straight through.
    const char* here() const { return at_; }
    const char* end() const { return end_; }
    void move_to(const char* at) { at_ = at; }

    void skip(std::uint8_t character_class) {
        while (is(character_class))
            advance();
    }

  private:
    const char* start_;
    const char* at_;
    const char* end_;
};

bool is_digit(std::uint8_t c) { return (character_classes[c] & digit_class) != 0; }
std::uint8_t upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

struct DecimalNumber {
    bool negative = false;
    std::uint64_t digits = 0;  // the first significant digits, at most 18
    int digit_count = 0;       // how many of them digits holds
    // The mantissa digits before the point less the zeros before the first
    // significant digit (on either side of the point).
    std::int64_t point_place = 0;
    int exponent = 0;  // the exponent part, -32767..32767
    // No point, no exponent letter and at most 18 significant digits: how an
    // item with the "%" or "&" suffix must be written.
    bool written_as_integer = true;
};

bool is_inner(std::uint8_t c) { return (character_classes[c] & inner_class) != 0; }

// The digit a character stands for, or 10 and above for any other character.
unsigned digit_value(std::uint8_t c) { return static_cast<unsigned>(c) - '0'; }

// Each phase of a decimal number passes over blanks, tabs, line feeds and
// carriage returns wherever they stand, and stops at the end of the line or
// at the first character it cannot take (a zero byte is none it takes).

// The sign: an optional "+" or "-". Returns whether it was a minus. Inlined
// into both its callers, so that the reader never leaves the registers.
[[gnu::always_inline]] inline bool read_sign(LineReader& in) {
    in.skip(inner_class);
    const std::uint8_t c = in.peek();
    if (c != '+' && c != '-')
        return false;
    in.advance();
    return c == '-';
}

// The mantissa: digits with at most one point. The zeros before the first
// significant digit only count; of the digits from there on the first 18 are
// kept and the rest only count.
void read_mantissa(LineReader& in, DecimalNumber& number) {
    std::int64_t leading_zeros = 0;
    std::int64_t at_point = -1;  // the digits before the point, -1 until it comes
    // A first digit 1..9 has no zeros before it to pass over.
    if (in.at_end() || digit_value(in.current()) - 1 >= 9) {
        for (; !in.at_end(); in.advance()) {
            const std::uint8_t c = in.current();
            if (c == '0')
                ++leading_zeros;
            else if (c == '.' && at_point < 0)
                at_point = leading_zeros;
            else if (!is_inner(c))
                break;
        }
    }
    std::uint64_t digits = 0;
    int taken = 0;             // the significant digits in digits
    std::int64_t dropped = 0;  // the significant digits past the 18th
    for (; !in.at_end(); in.advance()) {
        // Most texts are runs of digits: a loop of their own keeps the other
        // checks out of the way of the serial multiply-add.
        for (unsigned digit; taken < held_digits && (digit = digit_value(in.current())) < 10;) {
            digits = digits * 10 + digit;
            ++taken;
            in.advance();
            if (in.at_end())
                break;
        }
        if (in.at_end())
            break;
        const std::uint8_t c = in.current();
        if (digit_value(c) < 10)  // only once 18 are held
            ++dropped;
        else if (c == '.' && at_point < 0)
            at_point = leading_zeros + taken + dropped;
        else if (!is_inner(c))
            break;
    }
    number.digits = digits;
    number.digit_count = taken;
    number.point_place = at_point < 0 ? taken + dropped : at_point - leading_zeros;
    number.written_as_integer = at_point < 0 && dropped == 0;
}

// The exponent: "D" or "E" in either case, an optional sign, digits; its
// value stops growing at 32767, and no digit at all is exponent 0.
void read_exponent(LineReader& in, DecimalNumber& number) {
    const std::uint8_t letter = in.peek() | 0x20;
    if (letter != 'd' && letter != 'e')
        return;
    number.written_as_integer = false;
    in.advance();
    const bool negative = read_sign(in);
    int exponent = 0;
    for (; !in.at_end(); in.advance()) {
        const std::uint8_t c = in.current();
        if (const unsigned digit = digit_value(c); digit < 10)
            exponent = std::min(exponent * 10 + static_cast<int>(digit), exponent_cap);
        else if (!is_inner(c))
            break;
    }
    number.exponent = negative ? -exponent : exponent;
}

// Nearly every number is typed in one piece: an optional sign, a first digit
// 1..9 (before the point or right after it), at most 19 digits with at most
// one point, an exponent of at most four
// digits, and no blank, tab, line feed or carriage return inside or right
// after it. Such a text is read straight through, all its digits in one
// integer, eight at a time after the point, and gives what the phases give.
// Any other text is left, before anything is moved, to the phases.

// Eight characters from `at` as one word, the first in the lowest byte.
std::uint64_t load_eight(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// Whether all eight characters of the word are digits: each byte's upper
// half is 3, and stays 3 when 6 is added to it.
bool eight_digits(std::uint64_t word) {
    return ((word & 0xF0F0F0F0F0F0F0F0) |
            (((word + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) == 0x3333333333333333;
}

// The number eight digits stand for: pairs, then fours, then the eight, each
// one multiply.
std::uint64_t eight_digit_value(std::uint64_t word) {
    word = ((word & 0x0F0F0F0F0F0F0F0F) * (10 * 256 + 1)) >> 8;
    word = ((word & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
    return ((word & 0x0000FFFF0000FFFF) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
}

// Appends the digits at `at` to value, modulo 2^64; returns where they end.
[[gnu::always_inline]] inline const char* read_digit_run(const char* at, const char* end,
                                                         std::uint64_t& value) {
    for (unsigned digit; at != end && (digit = digit_value(static_cast<std::uint8_t>(*at))) < 10;
         ++at)
        value = value * 10 + digit;
    return at;
}

[[gnu::always_inline]] inline bool read_plain_decimal(LineReader& in, DecimalNumber& number) {
    const char* at = in.here();
    const char* const end = in.end();
    bool negative = false;
    if (at != end && (*at == '-' || *at == '+'))
        negative = *at++ == '-';
    // The first significant digit comes first, or right after the point:
    // zeros before it, or no digit at all, are the phases'.
    const auto significant = [](char c) {
        return digit_value(static_cast<std::uint8_t>(c)) - 1 < 9;
    };
    const char* const first = at;
    std::uint64_t value = 0;
    bool point;
    if (at != end && significant(*at)) {
        at = read_digit_run(at, end, value);
        point = at != end && *at == '.';
    } else if (end - at >= 2 && *at == '.' && significant(at[1])) {
        point = true;
    } else {
        return false;
    }
    const std::int64_t before_point = at - first;
    if (point) {
        ++at;
        // The digits after the point are the long runs: a whole word at a time
        // while the line has one, the rest one by one.
        while (end - at >= 8 && eight_digits(load_eight(at))) {
            value = value * 100000000 + eight_digit_value(load_eight(at));
            at += 8;
        }
        at = read_digit_run(at, end, value);
    }
    const std::int64_t mantissa_digits = at - first - point;
    bool exponent_letter = false;
    int exponent = 0;
    if (at != end && ((*at | 0x20) == 'e' || (*at | 0x20) == 'd')) {
        exponent_letter = true;
        ++at;
        bool negative_exponent = false;
        if (at != end && (*at == '-' || *at == '+'))
            negative_exponent = *at++ == '-';
        // Four digits stay below the cap of 32767, so the value needs no
        // bound on the way; more digits are the phases' (modulo 2^32 here).
        const char* const exponent_start = at;
        unsigned magnitude = 0;
        for (unsigned digit;
             at != end && (digit = digit_value(static_cast<std::uint8_t>(*at))) < 10; ++at)
            magnitude = magnitude * 10 + digit;
        if (at - exponent_start > 4)
            return false;
        exponent = static_cast<int>(magnitude);
        exponent = negative_exponent ? -exponent : exponent;
    }
    if ((mantissa_digits > 19) | (at != end && is_inner(static_cast<std::uint8_t>(*at))))
        [[unlikely]]
        return false;
    number.negative = negative;
    number.digits = value;
    number.digit_count = static_cast<int>(mantissa_digits);
    number.point_place = before_point;  // no zeros before the first digit
    number.exponent = exponent;
    number.written_as_integer = !point && !exponent_letter;
    if (number.digit_count > held_digits) [[unlikely]] {
        number.digits = value / 10;  // the 19th digit only counts
        number.digit_count = held_digits;
        number.written_as_integer = false;
    }
    in.move_to(at);
    return true;
}

// Sign, mantissa, exponent, for any text. Leaves the reader after the number
// and the blanks that follow it. The phases read a copy of the reader, which
// stays in registers.
DecimalNumber read_decimal_in_phases(LineReader& in) {
    LineReader reader = in;
    DecimalNumber number;
    number.negative = read_sign(reader);
    read_mantissa(reader, number);
    read_exponent(reader, number);
    in = reader;
    return number;
}

[[gnu::always_inline]] inline DecimalNumber read_decimal(LineReader& in) {
    LineReader reader = in;
    DecimalNumber number;
    if (read_plain_decimal(reader, number)) [[likely]] {
        in = reader;
        return number;
    }
    return read_decimal_in_phases(in);
}

// M × 10^e through the extended format: M exactly (not 0), one rounded
// product per octal digit of e, then one rounding to a double, all in one
// arithmetic call.
[[gnu::always_inline]] inline double convert_decimal(std::uint64_t digits, int exponent,
                                                     bool negative) {
    LimitedDouble scaled =
        ext_scale_to_double(digits, power_of_ten_chain(exponent), double_overflow_limit);
    if (!scaled.below_limit)
        raise_error(overflow_error);
    return negative ? -scaled.value : scaled.value;
}

// A decimal value that is a double exactly: a whole number below 2^53, or
// one whose fifths cancel (n × 10^-q with 5^q dividing n). The chain of
// rounded products stays within 2^-61 of the value (at most three factors,
// each within 2^-64, and as many products), far closer than the half unit of
// a double that separates the value from any rounding boundary, so it rounds
// to the value itself, and marks nothing; the exact value is then the chain's
// result, to the bit, without the chain.
struct ExactPowers {
    std::uint64_t whole_limit[16];     // 2^53 / 10^p, for p = 0..15
    std::uint64_t fifth_inverse[23];   // 5^-q modulo 2^64
    std::uint64_t fifth_quotient[23];  // the largest n / 5^q there is: (2^64 - 1) / 5^q
    double binary_scale[23];           // 2^-q
};

constexpr ExactPowers exact_powers = [] {
    ExactPowers t{};
    std::uint64_t ten = 1;
    for (int p = 0; p < 16; ++p, ten *= 10)
        t.whole_limit[p] = (std::uint64_t{1} << 53) / ten;
    std::uint64_t five = 1;
    double scale = 1;
    for (int q = 0; q < 23; ++q, five *= 5, scale /= 2) {
        std::uint64_t inverse = five;  // Newton's iteration: each step doubles the bits right
        for (int i = 0; i < 6; ++i)
            inverse *= 2 - five * inverse;
        t.fifth_inverse[q] = inverse;
        t.fifth_quotient[q] = ~std::uint64_t{0} / five;
        t.binary_scale[q] = scale;
    }
    return t;
}();

// Sets value and returns true when digits × 10^exponent is a double exactly.
bool exact_double(std::uint64_t digits, std::int64_t exponent, double& value) {
    if (exponent >= 0) {
        if (exponent > 15 || digits >= exact_powers.whole_limit[exponent])
            return false;
        value = static_cast<double>(digits * powers_of_ten[exponent]);
        return true;
    }
    if (exponent < -22)
        return false;
    // digits × 5^-q modulo 2^64 is the quotient when 5^q divides digits, and
    // above the largest quotient otherwise.
    const std::uint64_t quotient = digits * exact_powers.fifth_inverse[-exponent];
    if (quotient > exact_powers.fifth_quotient[-exponent] || quotient >= std::uint64_t{1} << 53)
        return false;
    value = static_cast<double>(quotient) * exact_powers.binary_scale[-exponent];
    return true;
}

// The 18-digit integer and the decimal exponent that the chain scales.
[[gnu::always_inline]] inline DecimalScan held_decimal(const DecimalNumber& number) {
    if (number.digit_count == 0)
        return {0, 0, number.negative};
    const std::int64_t exponent = number.exponent + number.point_place - held_digits;
    return {number.digits * powers_of_ten[held_digits - number.digit_count],
            static_cast<int>(std::clamp<std::int64_t>(exponent, lowest_decimal_exponent,
                                                      highest_decimal_exponent)),
            number.negative};
}

double decimal_value(const DecimalNumber& number) {
    if (number.digit_count == 0)
        return 0;  // no digit but zeros: +0, whatever the sign
    if (double exact;
        exact_double(number.digits, number.exponent + number.point_place - number.digit_count,
                     exact)) [[likely]]
        return number.negative ? -exact : exact;
    const DecimalScan held = held_decimal(number);
    return convert_decimal(held.digits, held.exponent, held.negative);
}

struct RadixNumber {
    std::uint32_t bits = 0;     // the accumulated value, negated in two's complement by "-"
    bool out_of_range = false;  // more digits than 32 bits hold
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
    if (!number.written_as_integer)
        return false;
    auto magnitude = static_cast<std::int64_t>(number.digits);
    std::int64_t value = number.negative ? -magnitude : magnitude;
    return value >= lowest && value <= highest;
}

constexpr std::int64_t int16_lowest = -32768, int16_highest = 32767;
constexpr std::int64_t int32_lowest = -2147483648LL, int32_highest = 2147483647LL;

// A radix number and its suffix; rarely typed, so kept out of the decimal
// path's way.
[[gnu::noinline]] double radix_item(LineReader& in) {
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
    return reading;
}

// A decimal number and its suffix; the suffix is checked before the
// conversion can overflow.
double decimal_item(LineReader& in) {
    DecimalNumber number = read_decimal(in);
    std::uint8_t suffix = in.peek();
    if (suffix == '#' || suffix == '!' || suffix == '%' || suffix == '&') {
        in.advance();
        if (suffix == '%' && !fits_integer_suffix(number, int16_lowest, int16_highest))
            raise_error(type_mismatch_error);
        if (suffix == '&' && !fits_integer_suffix(number, int32_lowest, int32_highest))
            raise_error(type_mismatch_error);
    }
    return decimal_value(number);
}

}  // namespace

// Every type code converts as a double item; the program asks for no other
// numeric type.
NumberScan scan_number(std::string_view line, std::size_t position, std::uint8_t /*type_code*/) {
    LineReader in(line, position);
    in.skip(separator_class);
    double value;
    if (in.peek() == '&') [[unlikely]] {
        LineReader radix = in;  // a copy for the call, so that `in` can stay in registers
        value = radix_item(radix);
        in = radix;
    } else {
        value = decimal_item(in);
    }
    in.skip(separator_class);
    return NumberScan{value, in.position(), in.peek()};
}

DecimalScan scan_decimal(std::string_view line, std::size_t position) {
    LineReader in(line, position);
    in.skip(separator_class);
    return held_decimal(read_decimal(in));
}

double decimal_to_double(std::uint64_t digits, int exponent, bool negative) {
    if (digits == 0)
        return 0;
    return convert_decimal(digits, exponent, negative);
}
