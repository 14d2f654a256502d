// The printed form of a double: scaled into [0.1, 1) by the powers-of-ten
// table, rounded to 16 digits by a fixed bias below the 16th digit, then laid
// out plainly or with a "D" exponent. The rounded products make a few values
// near a rounding boundary come out unlike exact decimal arithmetic; that is
// the printed form, and it must stay so.
#include "console/format_double.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "arithmetic/extended.h"
#include "arithmetic/uint128.h"
#include "console/power_of_ten_table.h"
#include "runtime/raise_error.h"

namespace {

// 922 units of 2^-64: just under half a unit of the 16th digit, so a remainder
// rounds up only from 0.50018 of a unit on.
constexpr std::uint64_t rounding_bias = 922;

// 1 - 922 × 2^-64. A scaled value from here on would print as 1.000..., so it
// belongs to the next decade.
constexpr Extended next_decade_threshold{~std::uint64_t{0} - rounding_bias + 1, 16382};

constexpr std::uint64_t ten_to_the_16 = 10000000000000000;

struct DecimalDigits {
    char digits[16];  // d1..dn, '0'..'9', d1 never '0'
    int count;        // n, 1..16, without trailing zeros
    int point;        // P: the value is about 0.d1...dn × 10^P
};

// The decimal exponent of 0.1 <= a × 10^-E < 1, from the binary exponent and
// the top 8 bits of the significand; right or one too small.
int estimate_decimal_exponent(int biased_exponent, int top_bits) {
    std::int32_t scaled =
        19728 * biased_exponent + 77 * (biased_exponent / 256) + 154 * top_bits - 4852;
    return (scaled >> 16) - 4931;  // an arithmetic shift: floor for either sign
}

// "00" to "99": two decimal digits per step, the high one first.
constexpr std::array<char, 200> digit_pairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Eight digits as two halves of four, each as two pairs: three short chains
// of products in place of four steps one after the other. In line: a call
// would spill the digits' buffer around it, under the stack protector too.
[[gnu::always_inline]] inline void write_eight_digits(char* out, std::uint32_t value) {
    const std::uint32_t high = value / 10000;
    const std::uint32_t low = value % 10000;
    std::memcpy(out, digit_pairs.data() + 2 * (high / 100), 2);
    std::memcpy(out + 2, digit_pairs.data() + 2 * (high % 100), 2);
    std::memcpy(out + 4, digit_pairs.data() + 2 * (low / 100), 2);
    std::memcpy(out + 6, digit_pairs.data() + 2 * (low % 100), 2);
}

// How many of the sixteen digits are left once the trailing zeros go (at
// least one): the digits read as two words, each '0' becoming a zero byte.
int count_without_trailing_zeros(const char* digits) {
    std::uint64_t first, second;
    std::memcpy(&first, digits, 8);
    std::memcpy(&second, digits + 8, 8);
    constexpr std::uint64_t zeros = 0x3030303030303030;
    // The last digit is the word's top byte on a little-endian machine; on
    // another one the bytes are turned round first.
    if constexpr (std::endian::native == std::endian::big) {
        first = __builtin_bswap64(first);
        second = __builtin_bswap64(second);
    }
    if (const std::uint64_t x = second ^ zeros; x != 0)
        return 16 - std::countl_zero(x) / 8;
    if (const std::uint64_t x = first ^ zeros; x != 0)
        return 8 - std::countl_zero(x) / 8;
    return 1;  // all zeros: never for a nonzero value, whose first digit is not 0
}

// The extended form of a finite, nonzero magnitude's double bits (exact: a
// subnormal is normalised): its biased exponent and its significand's top 8 bits.
void extended_fields(std::uint64_t bits, int& biased_exponent, int& top_bits) {
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    if (field != 0) {
        biased_exponent = field - 1023 + 16383;
        top_bits = static_cast<int>((fraction | std::uint64_t{1} << 52) >> 45);
        return;
    }
    const int shift = std::countl_zero(fraction);
    biased_exponent = 16383 - 1074 + 63 - shift;
    top_bits = static_cast<int>((fraction << shift) >> 56);
}

DecimalDigits sixteen_digits(double magnitude) {
    int biased_exponent, top_bits;
    extended_fields(std::bit_cast<std::uint64_t>(magnitude), biased_exponent, top_bits);
    int exponent = estimate_decimal_exponent(biased_exponent, top_bits);
    // The magnitude made extended is exact; then the chain of rounded products,
    // and one more by 10^-1 when the estimate was one too small.
    const SteppedExtended stepped =
        ext_scale_double(magnitude, power_of_ten_chain(-exponent), next_decade_threshold,
                         power_of_ten_row(0, 1, true).value);
    const Extended scaled = stepped.value;
    exponent += stepped.stepped ? 1 : 0;

    // The fraction in units of 2^-72; the scaled value lies in [2^-4, 1), so
    // this is exact and takes at most 72 bits.
    int shift = scaled.biased_exponent() - (16446 - 72);
    assert(shift >= 0 && shift <= 8);
    Uint128 fraction = (static_cast<Uint128>(scaled.significand) << shift) + (rounding_bias << 8);

    // Sixteen steps of "times ten, take the integer part" give the same digits
    // as one product by 10^16.
    std::uint64_t digits = static_cast<std::uint64_t>((fraction * ten_to_the_16) >> 72);
    DecimalDigits result;
    write_eight_digits(result.digits, static_cast<std::uint32_t>(digits / 100000000));
    write_eight_digits(result.digits + 8, static_cast<std::uint32_t>(digits % 100000000));
    result.count = count_without_trailing_zeros(result.digits);
    result.point = exponent;
    return result;
}

class TextBuilder {
  public:
    void put(char c) { text_.characters[text_.length++] = c; }
    void put(const char* characters, int count) {
        std::memcpy(text_.characters + text_.length, characters, static_cast<std::size_t>(count));
        text_.length = static_cast<std::uint8_t>(text_.length + count);
    }
    void put_zeros(int count) {
        std::memset(text_.characters + text_.length, '0', static_cast<std::size_t>(count));
        text_.length = static_cast<std::uint8_t>(text_.length + count);
    }
    DoubleText text() const { return text_; }

  private:
    DoubleText text_;
};

// At most 16 digit positions: the digits with the point among them, or zeros
// on either side, and no "0" before a leading point.
void write_plain(TextBuilder& out, const DecimalDigits& d) {
    if (d.point >= d.count) {
        out.put(d.digits, d.count);
        out.put_zeros(d.point - d.count);
    } else if (d.point > 0) {
        out.put(d.digits, d.point);
        out.put('.');
        out.put(d.digits + d.point, d.count - d.point);
    } else {
        out.put('.');
        out.put_zeros(-d.point);
        out.put(d.digits, d.count);
    }
}

// d1[.d2...dn]D±xx, the exponent with two digits, or three from 100 on.
void write_exponent_form(TextBuilder& out, const DecimalDigits& d) {
    out.put(d.digits[0]);
    if (d.count > 1) {
        out.put('.');
        out.put(d.digits + 1, d.count - 1);
    }
    int exponent = d.point - 1;
    out.put('D');
    out.put(exponent >= 0 ? '+' : '-');
    int magnitude = exponent >= 0 ? exponent : -exponent;
    if (magnitude >= 100)
        out.put(static_cast<char>('0' + magnitude / 100));
    out.put(digit_pairs.data() + 2 * (magnitude % 100), 2);
}

}  // namespace

DoubleText format_double(double value) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    bool negative = (bits >> 63) != 0;
    TextBuilder out;
    if ((bits << 1) == 0) {  // either zero prints as a positive one
        out.put(" 0", 2);
        return out.text();
    }
    // An infinity or a NaN cannot become an integer fraction: the invalid
    // operation the floating-point support traps.
    if (((bits >> 52) & 0x7FF) == 0x7FF)
        raise_error(overflow_error);

    DecimalDigits d = sixteen_digits(std::bit_cast<double>(bits & ~(std::uint64_t{1} << 63)));
    out.put(negative ? '-' : ' ');
    if (d.point <= 16 && d.count - d.point <= 16)
        write_plain(out, d);
    else
        write_exponent_form(out, d);
    return out.text();
}
