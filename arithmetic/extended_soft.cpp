// The software backend: the x87 extended format in plain integer code, giving
// the same bits as the coprocessor with precision control at 64 bits, rounding
// to nearest and every exception masked, the default NaN and the NaN choices
// included.
#include <bit>
#include <cstdint>
#include <tuple>
#include <utility>

#include "arithmetic/extended_soft.h"
#include "arithmetic/uint128.h"

namespace soft_backend {
namespace {

using Wide = Uint128;

constexpr int exponent_bias = 16383;
constexpr int exponent_all_ones = 0x7FFF;
constexpr std::uint16_t sign_bit = 0x8000;
constexpr std::uint64_t top_bit = 1ull << 63;
constexpr std::uint64_t quiet_bit = 1ull << 62;
// What an invalid operation delivers: the negative quiet NaN with no payload.
constexpr Extended default_nan{0xC000000000000000ull, 0xFFFF};

// The sticky marks, in the bit positions of the x87 status word.
constexpr unsigned invalid_mark = 0x01;
constexpr unsigned zero_divide_mark = 0x04;
constexpr unsigned overflow_mark = 0x08;
unsigned marks = 0;

enum class Kind : std::uint8_t {
    zero,
    finite,  // normal, denormal or pseudo-denormal: the value in exponent and significand
    infinity,
    nan,
    unsupported,  // unnormal, pseudo-zero, pseudo-infinity, pseudo-NaN: invalid as an operand
};

// An operand taken apart. A finite value is significand * 2^(exponent - bias - 63) with the
// significand's top bit set; a denormal's exponent is then below 1.
struct Unpacked {
    Kind kind;
    bool negative;
    int exponent;
    std::uint64_t significand;
};

Unpacked unpack(Extended x) {
    const bool negative = x.negative();
    const int exponent = x.biased_exponent();
    const std::uint64_t m = x.significand;
    if (exponent == 0) {
        if (m == 0)
            return {Kind::zero, negative, 0, 0};
        // A denormal and a pseudo-denormal both scale as if the exponent were 1.
        const int shift = std::countl_zero(m);
        return {Kind::finite, negative, 1 - shift, m << shift};
    }
    if ((m & top_bit) == 0)
        return {Kind::unsupported, negative, exponent, m};
    if (exponent == exponent_all_ones)
        return {(m << 1) == 0 ? Kind::infinity : Kind::nan, negative, exponent, m};
    return {Kind::finite, negative, exponent, m};
}

constexpr Extended signed_zero(bool negative) {
    return Extended{0, static_cast<std::uint16_t>(negative ? sign_bit : 0)};
}

constexpr Extended signed_infinity(bool negative) {
    return Extended{top_bit,
                    static_cast<std::uint16_t>(exponent_all_ones | (negative ? sign_bit : 0))};
}

bool is_signaling(Extended nan) { return (nan.significand & quiet_bit) == 0; }

// The NaN an operation with a NaN operand delivers. An unsupported operand makes
// it the default NaN; else the NaN with the larger significand wins (the positive one on
// a tie), quieted; a signaling NaN among the operands is an invalid operation.
Extended propagate_nan(Extended a, Kind a_kind, Extended b, Kind b_kind) {
    if (a_kind == Kind::unsupported || b_kind == Kind::unsupported) {
        marks |= invalid_mark;
        return default_nan;
    }
    Extended chosen;
    if (a_kind == Kind::nan && b_kind == Kind::nan) {
        if (is_signaling(a) || is_signaling(b))
            marks |= invalid_mark;
        if (a.significand != b.significand)
            chosen = a.significand > b.significand ? a : b;
        else
            chosen = a.negative() ? b : a;
    } else {
        chosen = a_kind == Kind::nan ? a : b;
        if (is_signaling(chosen))
            marks |= invalid_mark;
    }
    chosen.significand |= quiet_bit;
    return chosen;
}

Extended invalid_operation() {
    marks |= invalid_mark;
    return default_nan;
}

// Shifts right, folding every bit shifted out into the lowest bit.
Wide shift_right_jamming(Wide value, int count) {
    if (count <= 0)
        return value;
    if (count >= 128)
        return value != 0 ? 1 : 0;
    const Wide lost = value << (128 - count);
    return (value >> count) | (lost != 0 ? 1 : 0);
}

// Rounds significand * 2^(exponent - bias - 127) to the extended format: the
// significand has its top bit at bit 127, the low 64 bits are the part below the
// last place kept (any lost bits folded into bit 0). Results below the normal
// range become denormals, rounded once at their own last place; results above
// it become infinity with the overflow mark.
Extended round_and_pack(bool negative, int exponent, Wide significand) {
    const std::uint16_t sign = negative ? sign_bit : 0;
    if (exponent < 1) {
        significand = shift_right_jamming(significand, 1 - exponent);
        exponent = 0;
    }
    std::uint64_t kept = static_cast<std::uint64_t>(significand >> 64);
    const std::uint64_t below = static_cast<std::uint64_t>(significand);
    if (below > top_bit || (below == top_bit && (kept & 1) != 0)) {
        ++kept;
        if (kept == 0) {  // carried out of the top bit
            kept = top_bit;
            ++exponent;
        } else if (exponent == 0 && kept == top_bit) {
            exponent = 1;  // a denormal rounded up into the normal range
        }
    }
    if (exponent >= exponent_all_ones) {
        marks |= overflow_mark;
        return signed_infinity(negative);
    }
    if (kept == 0)
        return Extended{0, sign};
    return Extended{kept, static_cast<std::uint16_t>(exponent | sign)};
}

// Whether x is a normal number: the fast paths below take only those (and zeros,
// for the comparison), everything else goes the general way.
bool is_normal(Extended x) {
    return static_cast<std::int64_t>(x.significand) < 0 &&
           static_cast<unsigned>(x.biased_exponent() - 1) < exponent_all_ones - 1;
}

// Whether x is a positive normal number: with the sign bit set, the field is
// above every biased exponent.
bool is_positive_normal(Extended x) {
    return static_cast<std::int64_t>(x.significand) < 0 &&
           static_cast<unsigned>(x.sign_exponent - 1) < exponent_all_ones - 1;
}

bool is_normal_or_zero(Extended x) {
    return is_normal(x) || (x.significand == 0 && x.biased_exponent() == 0);
}

// round_and_pack() for a result that is normal before rounding, its significand
// given as the 64 bits kept (top bit set) and the 64 below them; the rare cases
// (a result outside the normal range) go the general way.
[[gnu::always_inline]] inline Extended round_normal(std::uint16_t sign, int exponent,
                                                    std::uint64_t kept, std::uint64_t below) {
    if (static_cast<unsigned>(exponent - 1) >= exponent_all_ones - 1) [[unlikely]]
        return round_and_pack(sign != 0, exponent, (static_cast<Wide>(kept) << 64) | below);
    // Up when above the half, or on the half with an odd last place.
    kept += (below >> 63) & (static_cast<std::uint64_t>((below << 1) != 0) | (kept & 1));
    if (kept == 0) [[unlikely]] {  // carried out of the top bit
        if (exponent + 1 == exponent_all_ones) {
            marks |= overflow_mark;
            return signed_infinity(sign != 0);
        }
        return Extended{top_bit, static_cast<std::uint16_t>((exponent + 1) | sign)};
    }
    return Extended{kept, static_cast<std::uint16_t>(exponent | sign)};
}

// The sum of two finite nonzero values, each as sign, exponent and significand
// with its top bit set (the exponent below 1 for a denormal).
[[gnu::always_inline]] inline Extended add_finite(std::uint16_t sign, int a_exponent,
                                                  std::uint64_t a_significand, std::uint16_t b_sign,
                                                  int b_exponent, std::uint64_t b_significand) {
    const bool opposite = sign != b_sign;
    // The larger magnitude first: its sign is the result's, the other is aligned to it.
    if (a_exponent < b_exponent || (a_exponent == b_exponent && a_significand < b_significand)) {
        std::swap(a_exponent, b_exponent);
        std::swap(a_significand, b_significand);
        sign = b_sign;
    }
    const Wide large = static_cast<Wide>(a_significand) << 64;
    const Wide small =
        shift_right_jamming(static_cast<Wide>(b_significand) << 64, a_exponent - b_exponent);
    if (!opposite) {
        Wide sum = large + small;
        if (sum < large) {  // a carry out of bit 127: one place down, keeping the lost bit
            sum = (sum >> 1) | (sum & 1) | (static_cast<Wide>(1) << 127);
            ++a_exponent;
        }
        return round_normal(sign, a_exponent, static_cast<std::uint64_t>(sum >> 64),
                            static_cast<std::uint64_t>(sum));
    }
    Wide difference = large - small;
    if (difference == 0)
        return signed_zero(false);  // an exact cancellation is +0 when rounding to nearest
    const std::uint64_t high = static_cast<std::uint64_t>(difference >> 64);
    const int leading = high != 0 ? std::countl_zero(high)
                                  : 64 + std::countl_zero(static_cast<std::uint64_t>(difference));
    difference <<= leading;
    return round_normal(sign, a_exponent - leading, static_cast<std::uint64_t>(difference >> 64),
                        static_cast<std::uint64_t>(difference));
}

// The sum when an operand is not a normal number.
[[gnu::noinline]] Extended add_general(Extended a, Extended b, std::uint16_t b_sign) {
    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    if (x.kind == Kind::finite && y.kind == Kind::finite)
        return add_finite(x.negative ? sign_bit : 0, x.exponent, x.significand, b_sign, y.exponent,
                          y.significand);
    if (x.kind >= Kind::nan || y.kind >= Kind::nan)
        return propagate_nan(a, x.kind, b, y.kind);
    y.negative = b_sign != 0;
    if (x.kind == Kind::infinity || y.kind == Kind::infinity) {
        if (x.kind == Kind::infinity && y.kind == Kind::infinity && x.negative != y.negative)
            return invalid_operation();
        return signed_infinity(x.kind == Kind::infinity ? x.negative : y.negative);
    }
    if (x.kind == Kind::zero && y.kind == Kind::zero)
        return signed_zero(x.negative && y.negative);
    // One zero: the other operand, in its canonical form.
    const Unpacked& value = x.kind == Kind::zero ? y : x;
    return round_and_pack(value.negative, value.exponent,
                          static_cast<Wide>(value.significand) << 64);
}

// a + b, b's sign given apart (flipped for a subtraction).
[[gnu::always_inline]] inline Extended add_signed(Extended a, Extended b, std::uint16_t b_sign) {
    if (is_normal(a) && is_normal(b)) [[likely]]
        return add_finite(a.sign_exponent & sign_bit, a.biased_exponent(), a.significand, b_sign,
                          b.biased_exponent(), b.significand);
    return add_general(a, b, b_sign);
}

[[gnu::noinline]] double to_double_general(Extended value) {
    const Unpacked x = unpack(value);
    const std::uint64_t sign = x.negative ? 1ull << 63 : 0;
    switch (x.kind) {
    case Kind::zero:
        return std::bit_cast<double>(sign);
    case Kind::infinity:
        return std::bit_cast<double>(sign | 0x7FF0000000000000ull);
    case Kind::unsupported:
        marks |= invalid_mark;
        return std::bit_cast<double>(0xFFF8000000000000ull);
    case Kind::nan:
        if (is_signaling(value))
            marks |= invalid_mark;
        // The payload's top 51 bits survive; the rest is cut, not rounded.
        return std::bit_cast<double>(sign | 0x7FF8000000000000ull |
                                     ((x.significand >> 11) & ((1ull << 52) - 1)));
    case Kind::finite:
        break;
    }
    // The double's biased exponent; below 1 the result is subnormal and keeps fewer bits.
    int exponent = x.exponent - exponent_bias + 1023;
    if (exponent >= 0x7FF) {
        marks |= overflow_mark;
        return std::bit_cast<double>(sign | 0x7FF0000000000000ull);
    }
    const int dropped = exponent >= 1 ? 11 : 11 + 1 - exponent;
    if (dropped >= 65)
        return std::bit_cast<double>(sign);  // below half the smallest subnormal
    std::uint64_t kept;
    bool round_up;
    if (dropped == 64) {
        kept = 0;
        round_up = x.significand > top_bit;  // a tie goes to the even zero
    } else {
        kept = x.significand >> dropped;
        const std::uint64_t below = x.significand & ((1ull << dropped) - 1);
        const std::uint64_t half = 1ull << (dropped - 1);
        round_up = below > half || (below == half && (kept & 1) != 0);
    }
    kept += round_up ? 1 : 0;
    if (exponent < 1)
        exponent = 0;
    // Adding the kept bits with their leading one to (exponent - 1) carries a rounding
    // into the exponent field on its own, also from the subnormals into the normals.
    const std::uint64_t magnitude =
        exponent == 0 ? kept : (static_cast<std::uint64_t>(exponent - 1) << 52) + kept;
    if (magnitude >= 0x7FF0000000000000ull) {
        marks |= overflow_mark;
        return std::bit_cast<double>(sign | 0x7FF0000000000000ull);
    }
    return std::bit_cast<double>(sign | magnitude);
}

// to_double() of a value in the double's normal range, in line; anything else
// goes the general way.
[[gnu::always_inline]] inline double round_to_double(Extended value) {
    const std::uint64_t m = value.significand;
    const unsigned e = value.biased_exponent();
    if (static_cast<std::int64_t>(m) < 0 && e - (exponent_bias - 1022) < 2046) [[likely]] {
        // In the double's normal range: 53 bits kept, their leading one adding
        // itself to the exponent field (exponent - 1), so that a rounding carry
        // moves into the exponent, and past the largest double to infinity.
        const std::uint64_t kept = m >> 11;
        // Up when the 11 bits cut are above the half, or on it with an odd last
        // place: then the cut bits, the odd bit and 0x3FF carry into bit 11.
        const std::uint64_t up = ((m & 0x7FF) + (kept & 1) + 0x3FF) >> 11;
        const std::uint64_t magnitude =
            (static_cast<std::uint64_t>(e - exponent_bias + 1022) << 52) + kept + up;
        const std::uint64_t sign = value.negative() ? 1ull << 63 : 0;
        if (magnitude >= 0x7FF0000000000000ull) [[unlikely]] {
            marks |= overflow_mark;
            return std::bit_cast<double>(sign | 0x7FF0000000000000ull);
        }
        return std::bit_cast<double>(sign | magnitude);
    }
    return to_double_general(value);
}

// The factors scale_to_double() multiplies in registers: positive and normal
// with a biased exponent within bias ± factor_reach. From an integer, three of
// them lead no further than 2^±12400 or so, well inside the normal range, so no
// product needs a range check.
constexpr int factor_reach = 0x1000;

bool is_factor_in_reach(const Extended& factor) {
    return static_cast<std::int64_t>(factor.significand) < 0 &&
           static_cast<unsigned>(factor.sign_exponent - (exponent_bias - factor_reach)) <=
               2 * factor_reach;
}

// mul() of the positive normal number m × 2^(exponent - bias - 63) by a factor
// in reach, in place.
[[gnu::always_inline]] inline void multiply_in_reach(std::uint64_t& m, int& exponent,
                                                     const Extended& factor) {
    const Wide product = static_cast<Wide>(m) * factor.significand;
    std::uint64_t high = static_cast<std::uint64_t>(product >> 64);
    std::uint64_t low = static_cast<std::uint64_t>(product);
    // As in mul(): the top bit is at 127 or 126.
    const unsigned normalise = static_cast<unsigned>(~high >> 63);
    high = (high << normalise) | ((low >> 63) & normalise);
    low <<= normalise;
    exponent += factor.sign_exponent - exponent_bias + 1 - static_cast<int>(normalise);
    high += (low >> 63) & (static_cast<std::uint64_t>((low << 1) != 0) | (high & 1));
    if (high == 0) {  // carried out of the top bit
        high = top_bit;
        ++exponent;
    }
    m = high;
}

// mul() of two normal numbers.
[[gnu::always_inline]] inline Extended multiply_normal(Extended a, Extended b) {
    const Wide product = static_cast<Wide>(a.significand) * b.significand;
    std::uint64_t high = static_cast<std::uint64_t>(product >> 64);
    std::uint64_t low = static_cast<std::uint64_t>(product);
    // The top bit is at 127 or 126: normalise without a branch.
    const unsigned shift = static_cast<unsigned>(~high >> 63);
    high = (high << shift) | ((low >> 63) & shift);
    low <<= shift;
    const int exponent =
        a.biased_exponent() + b.biased_exponent() - exponent_bias + 1 - static_cast<int>(shift);
    return round_normal((a.sign_exponent ^ b.sign_exponent) & sign_bit, exponent, high, low);
}

// compare() of two values each normal or zero.
[[gnu::always_inline]] inline int compare_normal_or_zero(Extended a, Extended b) {
    // Exponent field and significand together order the magnitudes.
    const Wide a_magnitude = (static_cast<Wide>(a.biased_exponent()) << 64) | a.significand;
    const Wide b_magnitude = (static_cast<Wide>(b.biased_exponent()) << 64) | b.significand;
    if (a_magnitude == b_magnitude && (a.negative() == b.negative() || a_magnitude == 0))
        return 0;
    if (a.negative() != b.negative())
        return a.negative() ? -1 : 1;
    return (a_magnitude < b_magnitude) != a.negative() ? -1 : 1;
}

// from_double(), in line.
[[gnu::always_inline]] inline Extended extend_double(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((1ull << 52) - 1);
    const std::uint16_t sign = negative ? sign_bit : 0;
    if (exponent == 0x7FF) {
        if (fraction == 0)
            return signed_infinity(negative);
        if ((fraction & (1ull << 51)) == 0)
            marks |= invalid_mark;  // loading a signaling NaN quiets it
        return Extended{top_bit | quiet_bit | (fraction << 11),
                        static_cast<std::uint16_t>(exponent_all_ones | sign)};
    }
    if (exponent == 0) {
        if (fraction == 0)
            return signed_zero(negative);
        // A subnormal double is fraction * 2^-1074: normal in the extended range.
        const int shift = std::countl_zero(fraction);
        return Extended{fraction << shift,
                        static_cast<std::uint16_t>((exponent_bias + 63 - 1074 - shift) | sign)};
    }
    return Extended{top_bit | (fraction << 11),
                    static_cast<std::uint16_t>((exponent - 1023 + exponent_bias) | sign)};
}

// An unsigned integer, exactly.
Extended from_uint64(std::uint64_t value) {
    if (value == 0)
        return Extended{};
    const int shift = std::countl_zero(value);
    return Extended{value << shift, static_cast<std::uint16_t>(exponent_bias + 63 - shift)};
}

}  // namespace

unsigned take_exception_flags() {
    const unsigned taken = marks;
    marks = 0;
    return taken;
}

Extended from_int64(std::int64_t value) {
    if (value == 0)
        return Extended{};
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const int shift = std::countl_zero(magnitude);
    const std::uint16_t sign = negative ? sign_bit : 0;
    return Extended{magnitude << shift,
                    static_cast<std::uint16_t>((exponent_bias + 63 - shift) | sign)};
}

Extended from_double(double value) { return extend_double(value); }

double to_double(Extended value) { return round_to_double(value); }

Extended add(Extended a, Extended b) { return add_signed(a, b, b.sign_exponent & sign_bit); }

Extended sub(Extended a, Extended b) {
    return add_signed(a, b, (b.sign_exponent & sign_bit) ^ sign_bit);
}

[[gnu::noinline]] Extended mul(Extended a, Extended b) {
    if (is_normal(a) && is_normal(b)) [[likely]]
        return multiply_normal(a, b);
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    const bool negative = x.negative != y.negative;
    if (x.kind == Kind::finite && y.kind == Kind::finite) {
        const Wide product = static_cast<Wide>(x.significand) * y.significand;
        const int exponent = x.exponent + y.exponent - exponent_bias + 1;
        // The product of two significands in [2^63, 2^64) has its top bit at 127 or 126.
        if ((product >> 127) != 0)
            return round_and_pack(negative, exponent, product);
        return round_and_pack(negative, exponent - 1, product << 1);
    }
    if (x.kind >= Kind::nan || y.kind >= Kind::nan)
        return propagate_nan(a, x.kind, b, y.kind);
    if (x.kind == Kind::infinity || y.kind == Kind::infinity) {
        if (x.kind == Kind::zero || y.kind == Kind::zero)
            return invalid_operation();
        return signed_infinity(negative);
    }
    return signed_zero(negative);
}

[[gnu::noinline]] Extended div(Extended a, Extended b) {
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    const bool negative = x.negative != y.negative;
    if (x.kind == Kind::finite && y.kind == Kind::finite) {
        // Both significands lie in [2^63, 2^64): the dividend is scaled so that the
        // quotient fills exactly 64 bits.
        int exponent = x.exponent - y.exponent + exponent_bias;
        Wide dividend = static_cast<Wide>(x.significand) << 63;
        if (x.significand < y.significand) {
            dividend <<= 1;
            --exponent;
        }
        std::uint64_t quotient;
        std::uint64_t below;
        if (y.significand == top_bit) {  // a power of two: no division needed
            quotient = static_cast<std::uint64_t>(dividend >> 63);
            below = 0;
        } else {
            quotient = static_cast<std::uint64_t>(dividend / y.significand);
            const std::uint64_t remainder =
                static_cast<std::uint64_t>(dividend - static_cast<Wide>(quotient) * y.significand);
            // Only the remainder's place against half the divisor matters for the
            // rounding: below, at or above the half, with a bit to mark "not exact".
            if (remainder == 0)
                below = 0;
            else if (remainder < y.significand - remainder)
                below = 1ull << 62;
            else if (remainder == y.significand - remainder)
                below = top_bit;
            else
                below = top_bit | (1ull << 62);
        }
        return round_normal(negative ? sign_bit : 0, exponent, quotient, below);
    }
    if (x.kind >= Kind::nan || y.kind >= Kind::nan)
        return propagate_nan(a, x.kind, b, y.kind);
    if (x.kind == Kind::infinity)
        return y.kind == Kind::infinity ? invalid_operation() : signed_infinity(negative);
    if (y.kind == Kind::infinity)
        return signed_zero(negative);
    if (y.kind == Kind::zero) {
        if (x.kind == Kind::zero)
            return invalid_operation();
        marks |= zero_divide_mark;
        return signed_infinity(negative);
    }
    return signed_zero(negative);
}

[[gnu::noinline]] int compare(Extended a, Extended b) {
    if (is_normal_or_zero(a) && is_normal_or_zero(b)) [[likely]]
        return compare_normal_or_zero(a, b);
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    if (x.kind >= Kind::nan || y.kind >= Kind::nan) {
        marks |= invalid_mark;  // an ordered comparison: every NaN is invalid here
        return 2;
    }
    if (x.kind == Kind::zero && y.kind == Kind::zero)
        return 0;
    // Order the magnitudes, zero lowest and infinity highest, then apply the signs.
    const auto magnitude_order = [](const Unpacked& u) {
        const int rank = u.kind == Kind::zero ? 0 : u.kind == Kind::finite ? 1 : 2;
        return std::tuple{rank, u.exponent, u.significand};
    };
    if (x.kind != Kind::zero && y.kind != Kind::zero && x.negative != y.negative)
        return x.negative ? -1 : 1;
    const bool negative = x.kind == Kind::zero ? y.negative : x.negative;
    const auto mx = magnitude_order(x);
    const auto my = magnitude_order(y);
    if (mx == my)
        return 0;
    const int order = mx < my ? -1 : 1;
    return negative ? -order : order;
}

namespace {

// The search pass's and scale()'s operations on any operands: the fast paths
// in line, anything that is not a normal number (or a zero, for the
// comparison and the sum) through the operation itself.
struct AnyOperands {
    [[gnu::always_inline]] static Extended extend(double value) { return extend_double(value); }

    [[gnu::always_inline]] static Extended multiply(Extended a, Extended b) {
        return is_normal(a) && is_normal(b) ? multiply_normal(a, b) : mul(a, b);
    }

    [[gnu::always_inline]] static bool less(Extended a, Extended b) {
        return (is_normal_or_zero(a) && is_normal_or_zero(b) ? compare_normal_or_zero(a, b)
                                                             : compare(a, b)) == -1;
    }

    // A search starts from a zero end: a sum with a zero is the other operand.
    [[gnu::always_inline]] static Extended add(Extended a, Extended b, std::uint16_t b_sign) {
        if (a.significand == 0 && a.biased_exponent() == 0 && is_normal(b))
            return Extended{b.significand,
                            static_cast<std::uint16_t>(b.biased_exponent() | b_sign)};
        return add_signed(a, b, b_sign);
    }

    // Halving a normal number above the smallest exponent is exact: what div() by 2 gives.
    [[gnu::always_inline]] static Extended halve(Extended a) {
        if (is_normal(a) && a.biased_exponent() > 1) [[likely]] {
            --a.sign_exponent;
            return a;
        }
        return div(a, Extended{top_bit, exponent_bias + 1});
    }
};

// One pass, the operations as Operands does them. Each double is made
// extended again wherever the operations one by one would, so that a
// signaling NaN marks each time.
template <typename Operands>
[[gnu::always_inline]] inline bool run_cube_root_pass(const CubeRootInterval& interval,
                                                      double tolerance, double target,
                                                      SearchPoll poll) {
    const double low = *interval.low;
    const double high = *interval.high;
    const Extended high_x = Operands::extend(high);
    Extended width =
        Operands::add(Operands::extend(low), high_x, (high_x.sign_exponent & sign_bit) ^ sign_bit);
    width.sign_exponent &= ~sign_bit;
    if (Operands::less(width, Operands::extend(tolerance)))
        return false;
    poll();
    const Extended sum = Operands::add(Operands::extend(low), Operands::extend(high),
                                       high_x.sign_exponent & sign_bit);
    const double midpoint = round_to_double(Operands::halve(sum));
    *interval.midpoint = midpoint;
    poll();
    const Extended m = Operands::extend(midpoint);
    const Extended cube = Operands::multiply(Operands::multiply(m, m), m);
    const Extended target_x = Operands::extend(target);
    const Extended t =
        Operands::add(cube, target_x, (target_x.sign_exponent & sign_bit) ^ sign_bit);
    poll();
    const bool below = Operands::less(t, Extended{});
    (below ? *interval.low : *interval.high) = midpoint;
    poll();
    poll();
    // Only the end that took the midpoint can have changed.
    return std::bit_cast<std::uint64_t>(below ? low : high) !=
           std::bit_cast<std::uint64_t>(midpoint);
}

// ---- the search pass when every double of it is finite ----
//
// Then every value of the pass is a normal number or a zero: a cube of
// doubles lies between 2^-3222 and 2^3072, and no sum or difference of two
// of them leaves that range, all far inside the normal range of the extended
// format; nothing marks. So the values stay taken apart (significand,
// exponent, sign) from the first operation to the last, with no test of the
// range, the ends too from one pass to the next.
struct Finite {
    std::uint64_t significand;  // top bit set; 0 for a zero
    int exponent;               // biased, as the format's field
    bool negative;
};

bool all_finite(double a, double b, double c, double d) {
    const auto finite = [](double x) {
        return (std::bit_cast<std::uint64_t>(x) & 0x7FF0000000000000ull) != 0x7FF0000000000000ull;
    };
    return finite(a) && finite(b) && finite(c) && finite(d);
}

// extend_double() of a finite double.
[[gnu::always_inline]] inline Finite finite_of(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((1ull << 52) - 1);
    if (exponent == 0) [[unlikely]] {
        if (fraction == 0)
            return {0, 0, negative};
        const int shift = std::countl_zero(fraction);  // a subnormal: normal here
        return {fraction << shift, exponent_bias + 63 - 1074 - shift, negative};
    }
    return {top_bit | (fraction << 11), exponent - 1023 + exponent_bias, negative};
}

[[gnu::always_inline]] inline Extended packed(Finite x) {
    return Extended{x.significand,
                    static_cast<std::uint16_t>(x.exponent | (x.negative ? sign_bit : 0))};
}

[[gnu::always_inline]] inline Finite negated(Finite x) {
    return {x.significand, x.exponent, !x.negative};
}

// wide × 2^(exponent - bias - 127), its top bit at bit 127, rounded to 64
// bits: nearest, ties to even.
[[gnu::always_inline]] inline Finite rounded(bool negative, int exponent, Wide wide) {
    std::uint64_t kept = static_cast<std::uint64_t>(wide >> 64);
    const std::uint64_t below = static_cast<std::uint64_t>(wide);
    if (below > top_bit || (below == top_bit && (kept & 1) != 0)) {
        if (++kept == 0) {  // carried out of the top bit
            kept = top_bit;
            ++exponent;
        }
    }
    return {kept, exponent, negative};
}

// add() of two normal numbers or zeros, as the operation gives it.
[[gnu::always_inline]] inline Finite sum_of(Finite a, Finite b) {
    if (a.significand == 0 || b.significand == 0) [[unlikely]] {
        if (b.significand != 0)
            return b;
        if (a.significand != 0)
            return a;
        return {0, 0, a.negative && b.negative};
    }
    // The larger magnitude first: its sign is the result's, the other is aligned to it.
    if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand))
        std::swap(a, b);
    // The larger one's top bit at bit 126, one place above it for a carry, 63
    // below the last place kept; the bits shifted out folded into bit 0.
    const Wide large = static_cast<Wide>(a.significand) << 63;
    const int shift = a.exponent - b.exponent;
    Wide small = static_cast<Wide>(b.significand) << 63;
    if (shift >= 127)
        small = 1;
    else if (shift > 0)
        small = (small >> shift) | ((small << (128 - shift)) != 0 ? 1 : 0);
    int exponent = a.exponent + 1;
    if (a.negative == b.negative) {
        Wide sum = large + small;
        if ((sum >> 127) == 0) {
            sum <<= 1;
            --exponent;
        }
        return rounded(a.negative, exponent, sum);
    }
    if (large == small)
        return {0, 0, false};  // an exact cancellation is +0 when rounding to nearest
    Wide difference = large - small;
    const std::uint64_t high = static_cast<std::uint64_t>(difference >> 64);
    const int leading = high != 0 ? std::countl_zero(high)
                                  : 64 + std::countl_zero(static_cast<std::uint64_t>(difference));
    return rounded(a.negative, exponent - leading, difference << leading);
}

// mul() of two normal numbers or zeros, as the operation gives it.
[[gnu::always_inline]] inline Finite product_of(Finite a, Finite b) {
    const bool negative = a.negative != b.negative;
    if (a.significand == 0 || b.significand == 0) [[unlikely]]
        return {0, 0, negative};
    Wide product = static_cast<Wide>(a.significand) * b.significand;
    int exponent = a.exponent + b.exponent - exponent_bias + 1;
    if ((product >> 127) == 0) {
        product <<= 1;
        --exponent;
    }
    return rounded(negative, exponent, product);
}

// to_double() of a normal number or a zero; in the double's normal range in
// line (no overflow: a midpoint lies between two doubles), else the general way.
[[gnu::always_inline]] inline double double_of(Finite x) {
    const unsigned field = static_cast<unsigned>(x.exponent - (exponent_bias - 1022));
    if (x.significand != 0 && field < 2046) [[likely]] {
        const std::uint64_t kept = x.significand >> 11;
        const std::uint64_t up = ((x.significand & 0x7FF) + (kept & 1) + 0x3FF) >> 11;
        const std::uint64_t magnitude = (static_cast<std::uint64_t>(field) << 52) + kept + up;
        return std::bit_cast<double>(magnitude | (x.negative ? 1ull << 63 : 0));
    }
    return round_to_double(packed(x));
}

// The ends of a search on finite doubles, where the pass keeps them: as the
// doubles the interval holds (the poll writes neither) and taken apart.
struct FiniteEnds {
    double low, high;
    Finite low_x, high_x;
};

// One pass as run_cube_root_pass() does it, for finite doubles; the
// tolerance and the negated target taken apart once, by the caller. The ends
// are stored into the interval as they change and never read back from it,
// so that a pass waits for no store of the one before it.
[[gnu::always_inline]] inline bool finite_pass(const CubeRootInterval& interval, FiniteEnds& ends,
                                               Finite tolerance, Finite minus_target,
                                               SearchPoll poll) {
    // |low - high| < tolerance: never for a tolerance of 0 or below; else a
    // zero width, or a smaller magnitude.
    const Finite width = sum_of(ends.low_x, negated(ends.high_x));
    if (!tolerance.negative && tolerance.significand != 0 &&
        (width.significand == 0 ||
         (width.exponent != tolerance.exponent ? width.exponent < tolerance.exponent
                                               : width.significand < tolerance.significand)))
        return false;
    poll();
    Finite half = sum_of(ends.low_x, ends.high_x);
    if (half.significand != 0)
        --half.exponent;  // exact: what div() by 2 gives
    const double midpoint = double_of(half);
    *interval.midpoint = midpoint;
    poll();
    const Finite m = finite_of(midpoint);
    const Finite t = sum_of(product_of(product_of(m, m), m), minus_target);
    poll();
    const bool below = t.negative && t.significand != 0;
    double& end = below ? ends.low : ends.high;
    // Only the end that takes the midpoint can change.
    const bool changed =
        std::bit_cast<std::uint64_t>(end) != std::bit_cast<std::uint64_t>(midpoint);
    end = midpoint;
    (below ? ends.low_x : ends.high_x) = m;
    *(below ? interval.low : interval.high) = midpoint;
    poll();
    poll();
    return changed;
}

FiniteEnds finite_ends(const CubeRootInterval& interval) {
    return {*interval.low, *interval.high, finite_of(*interval.low), finite_of(*interval.high)};
}

Extended scale(Extended value, const ExtendedFactors& factors) {
    for (const Extended* factor : factors.factor)
        if (factor != nullptr)
            value = AnyOperands::multiply(value, *factor);
    return value;
}

}  // namespace

SteppedExtended scale_double(double value, const ExtendedFactors& factors, const Extended& ceiling,
                             const Extended& step) {
    const Extended v = scale(extend_double(value), factors);
    if (AnyOperands::less(v, ceiling))
        return {v, false};
    return {AnyOperands::multiply(v, step), true};
}

// scale_to_double() through the operations one by one.
[[gnu::noinline]] static LimitedDouble
scale_one_by_one(std::uint64_t integer, const ExtendedFactors& factors, const Extended& limit) {
    Extended v = from_uint64(integer);
    for (const Extended* factor : factors.factor)
        if (factor != nullptr)
            v = mul(v, *factor);
    if (compare(v, limit) != -1)
        return {};
    return {soft_backend::to_double(v), true};
}

LimitedDouble scale_to_double(std::uint64_t integer, const ExtendedFactors& factors,
                              const Extended& limit) {
    // A decimal conversion's operands stay in registers here: a nonzero integer, factors in
    // reach, a positive normal limit. Anything else is left, before anything is marked, to
    // the operations one by one.
    if (integer == 0) [[unlikely]]
        return scale_one_by_one(integer, factors, limit);
    const int shift = std::countl_zero(integer);
    std::uint64_t m = integer << shift;
    int exponent = exponent_bias + 63 - shift;
    const auto multiply = [&](const Extended* factor) {
        if (factor == nullptr)
            return true;
        if (!is_factor_in_reach(*factor)) [[unlikely]]
            return false;
        multiply_in_reach(m, exponent, *factor);
        return true;
    };
    if (!multiply(factors.factor[0]) || !multiply(factors.factor[1]) ||
        !multiply(factors.factor[2]) || !is_positive_normal(limit)) [[unlikely]]
        return scale_one_by_one(integer, factors, limit);
    // Both positive and normal: the fields order them like the values.
    const bool below =
        exponent != limit.sign_exponent ? exponent < limit.sign_exponent : m < limit.significand;
    if (!below)
        return {};
    return {round_to_double(Extended{m, static_cast<std::uint16_t>(exponent)}), true};
}

bool cube_root_pass(const CubeRootInterval& interval, double tolerance, double target,
                    const SearchPoll& poll) {
    if (all_finite(*interval.low, *interval.high, tolerance, target)) [[likely]] {
        FiniteEnds ends = finite_ends(interval);
        return finite_pass(interval, ends, finite_of(tolerance), negated(finite_of(target)), poll);
    }
    return run_cube_root_pass<AnyOperands>(interval, tolerance, target, poll);
}

void cube_root_search(const CubeRootInterval& interval, double tolerance, double target,
                      const SearchPoll& poll) {
    const CubeRootInterval local = interval;
    const SearchPoll in_line = poll;
    // Finite ends stay finite: each pass stores a midpoint between them.
    if (all_finite(*local.low, *local.high, tolerance, target)) [[likely]] {
        const Finite tolerance_x = finite_of(tolerance);
        const Finite minus_target = negated(finite_of(target));
        FiniteEnds ends = finite_ends(local);
        while (finite_pass(local, ends, tolerance_x, minus_target, in_line)) {
        }
        return;
    }
    while (cube_root_pass(local, tolerance, target, in_line)) {
    }
}

}  // namespace soft_backend
