// Known exact results through the operations the program calls, on each
// backend in turn: a fault the two backends share shows here, not in the
// differential test.
#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "arithmetic/extended.h"
#include "tests/support/both_backends.h"
#include "tests/support/printers.h"

namespace {

// Takes the sign and exponent word first, although Extended holds the significand first. Bit 15 is
// the sign and the low 15 bits are the exponent with a bias of 0x3FFF; the leading one of the
// significand is stored, in bit 63. Ten is 0x4002 with 0xA000000000000000: 1.25 times 2^3.
constexpr Extended make(std::uint16_t sign_exponent, std::uint64_t significand) {
    return Extended{significand, sign_exponent};
}

// Results are compared as this text, so equality is by bits: -0 differs from +0, a NaN equals
// itself, and a failure shows both fields. The text takes 21 characters and its terminator, within
// the 32.
std::string hex(Extended x) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, x.sign_exponent, x.significand);
    return text;
}

// Compares doubles by bits for the same reason: == would take -0 for +0 and fail on every NaN.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

constexpr Extended one = make(0x3FFF, 1ull << 63);
constexpr Extended two = make(0x4000, 1ull << 63);
constexpr Extended three = make(0x4000, 0xC000000000000000ull);
constexpr Extended ten = make(0x4002, 0xA000000000000000ull);
constexpr Extended zero = make(0x0000, 0);
constexpr Extended negative_zero = make(0x8000, 0);
constexpr Extended infinity = make(0x7FFF, 1ull << 63);
// The sign is set as well as the quiet bit, so a positive NaN does not match.
constexpr Extended default_nan = make(0xFFFF, 0xC000000000000000ull);
constexpr Extended largest = make(0x7FFE, ~0ull);
constexpr Extended smallest_denormal = make(0x0000, 1);
// The last bit of one weighs 2^-63, so adding this lands exactly midway between two neighbours.
constexpr Extended half_unit_of_one = make(0x3FFF - 64, 1ull << 63);  // 2^-64

class ExtendedOnEachBackend : public ::testing::TestWithParam<ArithmeticBackend> {
  protected:
    // GTEST_SKIP returns from SetUp, so a backend that cannot run is never selected, and the test
    // body is not entered.
    void SetUp() override {
        if (GetParam() == ArithmeticBackend::hardware && !hardware_arithmetic_available())
            GTEST_SKIP() << "no x87 extended format here";
        select_arithmetic_backend(GetParam());
        // Taking clears the marks. A test such as GivesTheKnownResults leaves some behind, and
        // later tests expect to start from 0.
        take_arithmetic_exception();
    }
    // Runs after a skipped test too. Where there is no hardware arithmetic this request selects
    // the software.
    void TearDown() override { select_arithmetic_backend(ArithmeticBackend::hardware); }
};

struct BinaryCase {
    const char* what;
    Extended (*operation)(Extended, Extended);
    Extended a, b, expected;
};
// Results round to nearest, ties to even. 1/3 has the endless pattern 1010...; what follows the
// 64th bit is more than half a unit, so the last digit A becomes B. In the product tie, 1.5 times
// 2^-63 adds one and a half units to 0xC000000000000000, midway between the endings 1 and 2, and
// the even 2 wins. Just below one the spacing halves to 2^-64, which makes 2^-65 the tie there.
const BinaryCase binary_cases[] = {
    {"1/3", ext_div, one, three, make(0x3FFD, 0xAAAAAAAAAAAAAAABull)},
    {"2/3", ext_div, two, three, make(0x3FFE, 0xAAAAAAAAAAAAAAABull)},
    {"1/10", ext_div, one, ten, make(0x3FFB, 0xCCCCCCCCCCCCCCCDull)},
    {"(1/3)*3 drops the last bit", ext_mul, make(0x3FFD, 0xAAAAAAAAAAAAAAABull), three, one},
    {"1 + half a unit: the tie stays even", ext_add, one, half_unit_of_one, one},
    {"1+2^-63 + half a unit: the tie goes up to even", ext_add, make(0x3FFF, (1ull << 63) | 1),
     half_unit_of_one, make(0x3FFF, (1ull << 63) | 2)},
    {"1 - 2^-65: a tie below a power of two", ext_sub, one, make(0x3FFF - 65, 1ull << 63), one},
    {"(1+2^-32)^2: a product on a tie", ext_mul, make(0x3FFF, 0x8000000080000000ull),
     make(0x3FFF, 0x8000000080000000ull), make(0x3FFF, 0x8000000100000000ull)},
    {"(1+2^-63)*1.5: a product tie going up", ext_mul, make(0x3FFF, (1ull << 63) | 1),
     make(0x3FFF, 0xC000000000000000ull), make(0x3FFF, 0xC000000000000002ull)},
    {"a carry out of the top bit", ext_add, make(0x3FFF, ~0ull), half_unit_of_one, two},
    {"x - x is +0", ext_sub, three, three, zero},
    {"-0 + -0 is -0", ext_add, negative_zero, negative_zero, negative_zero},
    {"-0 - +0 is -0", ext_sub, negative_zero, zero, negative_zero},
    {"the smallest denormal halved: a tie to zero", ext_div, smallest_denormal, two, zero},
    {"three smallest denormals halved: a tie to two", ext_mul, make(0x0000, 3),
     make(0x3FFE, 1ull << 63), make(0x0000, 2)},
    {"denormals summing into the normals", ext_add, make(0x0000, ~0ull >> 1), make(0x0000, 1),
     make(0x0001, 1ull << 63)},
    {"a pseudo-denormal is read as its value", ext_add, make(0x0000, 1ull << 63), zero,
     make(0x0001, 1ull << 63)},
    {"1/0 is infinity", ext_div, one, zero, infinity},
    {"-1/+0 is -infinity", ext_div, make(0xBFFF, 1ull << 63), zero, make(0xFFFF, 1ull << 63)},
    {"0/0 is the default NaN", ext_div, zero, zero, default_nan},
    {"inf - inf is the default NaN", ext_sub, infinity, infinity, default_nan},
    {"a quiet NaN passes with its payload", ext_mul, make(0x7FFF, 0xC000000000000123ull), two,
     make(0x7FFF, 0xC000000000000123ull)},
    {"a signaling NaN is quieted", ext_add, one, make(0xFFFF, 0x8000000000000123ull),
     make(0xFFFF, 0xC000000000000123ull)},
    {"an unnormal is invalid", ext_add, make(0x3FFF, 1ull << 62), one, default_nan},
    {"the largest value doubled overflows", ext_mul, largest, two, infinity},
};

// Checks values only; the marks that rows such as 1/0 set are not read here.
TEST_P(ExtendedOnEachBackend, GivesTheKnownResults) {
    for (const BinaryCase& c : binary_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hex(c.operation(c.a, c.b)), hex(c.expected));
    }
}

// The expected double is given as its bits, so that minus zero and NaN payloads can be stated
// exactly.
struct ToDoubleCase {
    const char* what;
    Extended value;
    std::uint64_t expected;
};
// A normal double keeps 53 of the 64 significand bits, so its unit is 1 << 11 and a tie is 1 <<
// 10. 3 << 10 is one and a half units and goes to the even 2. Below 2^-1022 the unit stays at
// 2^-1074, and more bits are dropped.
const ToDoubleCase to_double_cases[] = {
    {"1/10 gives the double 0.1", make(0x3FFB, 0xCCCCCCCCCCCCCCCDull), 0x3FB999999999999Aull},
    {"1 + 2^-53: a tie stays even", make(0x3FFF, (1ull << 63) | (1ull << 10)),
     0x3FF0000000000000ull},
    {"1 + 3*2^-53: a tie goes up", make(0x3FFF, (1ull << 63) | (3ull << 10)),
     0x3FF0000000000002ull},
    {"just above a tie goes up", make(0x3FFF, (1ull << 63) | (1ull << 10) | 1),
     0x3FF0000000000001ull},
    {"2^-1075: a tie to zero", make(0x3FFF - 1075, 1ull << 63), 0},
    {"-2^-1075: a tie to minus zero", make(0xBFFF - 1075, 1ull << 63), 1ull << 63},
    {"just above 2^-1075 gives the smallest subnormal", make(0x3FFF - 1075, (1ull << 63) | 1), 1},
    {"1.5 * 2^-1074: a subnormal tie going up to even", make(0x3FFF - 1074, 0xC000000000000000ull),
     2},
    {"the largest subnormal rounding up into the normals", make(0x3FFF - 1023, ~0ull),
     0x0010000000000000ull},
    {"the largest double plus a quarter unit", make(0x3FFF + 1023, ~0ull << 11 | (1ull << 9)),
     0x7FEFFFFFFFFFFFFFull},
    {"an extended denormal is below every double", make(0x0000, 1ull << 62), 0},
    {"a NaN keeps its payload's top bits", make(0xFFFF, 0xC000000000000800ull),
     0xFFF8000000000001ull},
};

TEST_P(ExtendedOnEachBackend, RoundsToTheKnownDoubles) {
    for (const ToDoubleCase& c : to_double_cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bits(to_double(c.value)), c.expected);
    }
    // Ties, results rounded to zero and the quiet NaN must all leave no mark.
    EXPECT_EQ(take_arithmetic_exception(), 0);
}

TEST_P(ExtendedOnEachBackend, ConvertsIntegersAndDoublesExactly) {
    EXPECT_EQ(hex(ext_from_int64(0)), hex(zero));
    EXPECT_EQ(hex(ext_from_int64(-1)), hex(make(0xBFFF, 1ull << 63)));
    // 2^63 - 1 has 63 one bits; moving its top bit to bit 63 leaves a zero at the bottom, with
    // exponent 62.
    EXPECT_EQ(hex(ext_from_int64(INT64_MAX)), hex(make(0x403D, ~0ull << 1)));
    // The magnitude 2^63 does not fit a positive int64, so negating in that type first would
    // overflow.
    EXPECT_EQ(hex(ext_from_int64(INT64_MIN)), hex(make(0xC03E, 1ull << 63)));
    // The double's own 53 bits followed by zeros, not the closer 1/10 of the tables above.
    EXPECT_EQ(hex(ext_from_double(0.1)), hex(make(0x3FFB, 0xCCCCCCCCCCCCD000ull)));
    EXPECT_EQ(hex(ext_from_double(-0.0)), hex(negative_zero));
    // A subnormal double is well within the normal range here, so it comes out with bit 63 set.
    EXPECT_EQ(hex(ext_from_double(0x1p-1074)), hex(make(0x3FFF - 1074, 1ull << 63)));
    EXPECT_EQ(hex(ext_from_double(0x0.fffffffffffffp-1022)), hex(make(0x3FFF - 1023, ~0ull << 12)));
    EXPECT_EQ(hex(ext_from_double(DBL_MAX)), hex(make(0x3FFF + 1023, ~0ull << 11)));
    EXPECT_EQ(take_arithmetic_exception(), 0);
}

// The result is -1, 0 or 1, and 2 when a NaN leaves the operands unordered.
TEST_P(ExtendedOnEachBackend, ComparesByValue) {
    const Extended nan = make(0x7FFF, 0xC000000000000000ull);
    EXPECT_EQ(ext_compare(one, two), -1);
    EXPECT_EQ(ext_compare(two, one), 1);
    EXPECT_EQ(ext_compare(negative_zero, zero), 0);
    EXPECT_EQ(ext_compare(make(0xBFFF, 1ull << 63), make(0xBFFF, 0xC000000000000000ull)), 1);
    // A pseudo-denormal equals the normal number of the same value.
    EXPECT_EQ(ext_compare(make(0x0000, 1ull << 63), make(0x0001, 1ull << 63)), 0);
    EXPECT_EQ(ext_compare(smallest_denormal, zero), 1);
    EXPECT_EQ(ext_compare(make(0xFFFF, 1ull << 63), largest), -1);
    EXPECT_TRUE(ext_less(make(0x8000, 1), zero));
    // Taken before the NaN comparison, so that the mark checked after it can come only from there.
    EXPECT_EQ(take_arithmetic_exception(), 0);
    EXPECT_EQ(ext_compare(nan, one), 2);
    EXPECT_EQ(take_arithmetic_exception(), 0x81);  // an ordered comparison
}

TEST_P(ExtendedOnEachBackend, KeepsTheExceptionMarksUntilTaken) {
    ext_div(one, zero);
    EXPECT_EQ(take_arithmetic_exception(), 0x83);
    EXPECT_EQ(take_arithmetic_exception(), 0);
    ext_mul(largest, largest);
    // An ordinary operation afterwards must not wipe out the overflow mark.
    ext_add(one, one);
    EXPECT_EQ(take_arithmetic_exception(), 0x84);
    ext_div(one, zero);
    ext_div(zero, zero);
    ext_mul(largest, largest);
    EXPECT_EQ(take_arithmetic_exception(), 0x81);  // invalid first, whatever came before it
    // 2^1024 is an ordinary Extended value; the overflow arises only in the conversion.
    EXPECT_EQ(bits(to_double(make(0x3FFF + 1024, 1ull << 63))), 0x7FF0000000000000ull);
    EXPECT_EQ(take_arithmetic_exception(), 0x84);
    // Half a unit above the largest double, whose last bit is odd, so the tie goes up to 2^1024.
    // The quarter unit in the table rounds back down instead.
    EXPECT_EQ(bits(to_double(make(0x3FFF + 1023, ~0ull << 10))), 0x7FF0000000000000ull);  // a tie
    EXPECT_EQ(take_arithmetic_exception(), 0x84);
    ext_from_double(std::bit_cast<double>(0x7FF0000000000001ull));  // a signaling NaN
    EXPECT_EQ(take_arithmetic_exception(), 0x81);
    ext_div(infinity, zero);  // no division by zero: the dividend is not finite
    ext_mul(smallest_denormal, smallest_denormal);  // underflow passes unmarked
    ext_div(one, three);                            // so does an inexact result
    EXPECT_EQ(take_arithmetic_exception(), 0);
}

// Arithmetic would quiet this NaN and mark it invalid; these two change bit 15 and leave the
// payload and the marks alone.
TEST_P(ExtendedOnEachBackend, ChangesOnlyTheSignForAbsAndNeg) {
    const Extended signaling = make(0xFFFF, 0x8000000000000001ull);
    EXPECT_EQ(hex(ext_abs(signaling)), hex(make(0x7FFF, 0x8000000000000001ull)));
    EXPECT_EQ(hex(ext_neg(zero)), hex(negative_zero));
    EXPECT_EQ(hex(ext_neg(ext_neg(three))), hex(three));
    EXPECT_EQ(take_arithmetic_exception(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ExtendedOnEachBackend, both_backends(), backend_name);

// Not parameterized, since it switches the backend itself. It ends on the hardware request, the
// same state TearDown leaves.
TEST(ArithmeticBackendSwitch, SelectsTheSoftwareOnRequest) {
    select_arithmetic_backend(ArithmeticBackend::software);
    EXPECT_EQ(arithmetic_backend(), ArithmeticBackend::software);
    select_arithmetic_backend(ArithmeticBackend::hardware);
    EXPECT_EQ(arithmetic_backend(), hardware_arithmetic_available() ? ArithmeticBackend::hardware
                                                                    : ArithmeticBackend::software);
}

}  // namespace
