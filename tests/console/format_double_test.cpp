#include "console/format_double.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "console/scan_number.h"
#include "tests/support/both_backends.h"
#include "tests/support/exact_compare.h"
#include "tools/typed_value.h"

namespace {

// What print_number writes: the text and one blank.
std::string item_of(double value) { return std::string(format_double(value).view()) + " "; }

struct FormatCase {
    double value;
    std::string_view item;
};

// clang-format off
const FormatCase value_table[] = {
    {0.0, " 0 "},
    {-0.0, " 0 "},
    {1.0, " 1 "},
    {-1.0, "-1 "},
    {2.0, " 2 "},
    {0.5, " .5 "},
    {1.0 / 3, " .3333333333333333 "},
    {-1.0 / 3, "-.3333333333333333 "},
    {1E-07, " .0000001 "},
    {1E-16, " .0000000000000001 "},
    {1.5E-16, " 1.5D-16 "},
    {1E-17, " 1D-17 "},
    {1234.5678, " 1234.5678 "},
    {1E+15, " 1000000000000000 "},
    {1E+16, " 1D+16 "},
    {1E+17, " 1D+17 "},
    {123456789012345678.0, " 1.234567890123457D+17 "},
    {1E-300, " 1D-300 "},
    {1.5E+300, " 1.5D+300 "},
    {2346404348710384.5, " 2346404348710384 "},  // an exact half rounds down
    {0x1.428a2f98d728bp+0, " 1.259921049894873 "},  // nearest the cube root of 2
    {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324 "},
};
// clang-format on

// Further forms: the widest item, the smallest normal, a plain form with zeros
// after the digits, an exponent form of 16 digits.
const FormatCase layout_cases[] = {
    {std::numeric_limits<double>::max(), " 1.797693134862316D+308 "},
    {-std::numeric_limits<double>::max(), "-1.797693134862316D+308 "},
    {std::numeric_limits<double>::min(), " 2.225073858507201D-308 "},
    {-1.5E+300, "-1.5D+300 "},
    {1200.0, " 1200 "},
    {0.1, " .1 "},
    {-0.00125, "-.00125 "},
    {27.0, " 27 "},
    {0x1.7ffffffffffffp+1, " 3 "},  // just below 3: rounds up to one digit
    {1234567890123456.7, " 1234567890123457 "},
    {12345678901234567.0, " 1.234567890123457D+16 "},
    {0.12345678901234567, " .1234567890123457 "},
};

// A printed text taken apart: the sign, the 16 digits with the trailing zeros
// put back, and the point position P (the value is about 0.digits × 10^P).
struct ParsedText {
    bool well_formed = false;
    bool negative = false;
    std::uint64_t digits = 0;
    int point = 0;
};

ParsedText parse_text(std::string_view text) {
    ParsedText parsed;
    if (text.size() < 2 || (text[0] != ' ' && text[0] != '-'))
        return parsed;
    parsed.negative = text[0] == '-';
    std::string_view body = text.substr(1);
    std::string digits;
    std::size_t exponent_at = body.find('D');
    std::string_view mantissa = body.substr(0, exponent_at);
    int point = -1, leading_zeros = 0;
    for (std::size_t i = 0; i < mantissa.size(); ++i) {
        char c = mantissa[i];
        if (c == '.') {
            if (point >= 0)
                return parsed;
            point = static_cast<int>(digits.size());
        } else if (c >= '0' && c <= '9') {
            if (digits.empty() && c == '0') {
                if (point < 0)
                    return parsed;  // no "0" before the point, nor leading zeros
                ++leading_zeros;
                continue;
            }
            digits += c;
        } else {
            return parsed;
        }
    }
    if (digits.empty() || digits.size() > 16 + static_cast<std::size_t>(point < 0 ? 16 : 0))
        return parsed;
    if (exponent_at == std::string_view::npos) {
        parsed.point = point < 0 ? static_cast<int>(digits.size()) : point - leading_zeros;
        if (point == 0)
            parsed.point = -leading_zeros;
    } else {
        std::string_view exponent = body.substr(exponent_at + 1);
        if (point == 0 || leading_zeros != 0 || exponent.size() < 3 || exponent.size() > 4 ||
            (exponent[0] != '+' && exponent[0] != '-'))
            return parsed;
        int value = 0;
        for (char c : exponent.substr(1)) {
            if (c < '0' || c > '9')
                return parsed;
            value = value * 10 + (c - '0');
        }
        if (exponent.size() == 4 && value < 100)
            return parsed;
        parsed.point = (exponent[0] == '-' ? -value : value) + 1;
        if (point > 1)
            return parsed;  // the point stands after the first digit only
    }
    while (digits.size() < 16)
        digits += '0';
    if (digits.size() > 16)
        return parsed;
    parsed.digits = std::stoull(digits);
    parsed.well_formed = true;
    return parsed;
}

// |value - digits × 10^exponent|, exactly.
ScaledInteger distance_to_decimal(double value, std::uint64_t digits, int exponent) {
    ExactDouble x = exact_double(value);
    int tens = exponent < 0 ? exponent : 0;
    BigUnsigned binary = BigUnsigned{x.significand} * BigUnsigned::power_of_ten(-tens);
    BigUnsigned decimal = BigUnsigned{digits} * BigUnsigned::power_of_ten(exponent - tens);
    int twos = x.exponent < 0 ? x.exponent : 0;
    binary = binary << (x.exponent - twos);
    decimal = decimal << -twos;
    return {binary < decimal ? decimal - binary : binary - decimal, twos, tens};
}

// Finite, nonzero doubles with uniformly random bit patterns: every binade
// equally often, subnormals included.
double random_double(std::mt19937_64& random) {
    for (;;) {
        std::uint64_t bits = random();
        if (((bits >> 52) & 0x7FF) != 0x7FF && (bits << 1) != 0)
            return std::bit_cast<double>(bits);
    }
}

class FormatDouble : public BothBackends {};
INSTANTIATE_TEST_SUITE_P(Backends, FormatDouble, both_backends(), backend_name);

TEST_P(FormatDouble, WritesEachValueOfTheTableAsPrinted) {
    for (const FormatCase& c : value_table) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(item_of(c.value), c.item);
    }
}

TEST_P(FormatDouble, LaysOutThePlainAndTheExponentForm) {
    for (const FormatCase& c : layout_cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(item_of(c.value), c.item);
    }
}

// The digits of value: well formed, of its sign, within half a unit of the 16th
// digit (plus the rounding bias), and read back through the conversion within
// one unit.
void check_digits(double value) {
    DoubleText text = format_double(value);
    SCOPED_TRACE(std::string(text.view()) + " from bits " +
                 std::to_string(std::bit_cast<std::uint64_t>(value)));
    ParsedText parsed = parse_text(text.view());
    ASSERT_TRUE(parsed.well_formed);
    ASSERT_EQ(parsed.negative, value < 0);
    int unit = parsed.point - 16;

    ScaledInteger rounding = distance_to_decimal(value, parsed.digits, unit);
    rounding.mantissa.multiply_small(100);
    EXPECT_LE(compare_exact(rounding, {BigUnsigned{51}, 0, unit}), 0);

    TypedValue back = read_typed_value(text.view());
    ASSERT_EQ(back.outcome, TypedValue::accepted);
    ASSERT_EQ(back.value < 0, value < 0);
    EXPECT_LE(compare_exact(exact_distance(value, back.value), {BigUnsigned{1}, 0, unit}), 0);
}

// Around each power of ten the exponent estimate is one too small, and the
// correction carries the scaled value into the next decade.
TEST_P(FormatDouble, WritesTheDigitsOfValuesAroundEachPowerOfTen) {
    for (int k = -322; k <= 308; ++k) {
        SCOPED_TRACE(k);
        double power = decimal_to_double(100000000000000000, k - 17, false);
        double below = power, above = power;
        for (int step = 0; step < 3; ++step) {
            check_digits(below);
            check_digits(above);
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 2 * above);
        }
        if (k >= 0 && k <= 22) {  // exact powers: one digit
            EXPECT_EQ(format_double(power).view(),
                      k <= 15 ? " 1" + std::string(static_cast<std::size_t>(k), '0')
                              : " 1D+" + std::to_string(k));
        }
    }
}

TEST_P(FormatDouble, WritesSixteenDigitsOfRandomDoubles) {
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 20000; ++i)
        check_digits(random_double(random));
}

TEST_P(FormatDouble, RefusesInfinitiesAndNaNsWithOverflow) {
    run_state().interceptor = true;
    for (double value :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        try {
            format_double(value);
            ADD_FAILURE() << "no error for " << value;
        } catch (const InterceptedError& error) {
            EXPECT_EQ(error.id, overflow_error);
        }
    }
    run_state().interceptor = false;
}

// The backends against each other: only where both are built.
#if TORVANEX_X87
TEST(FormatDoubleBackends, AgreeOnEveryText) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 100000; ++i) {
        double value = random_double(random);
        select_arithmetic_backend(ArithmeticBackend::hardware);
        DoubleText hardware = format_double(value);
        select_arithmetic_backend(ArithmeticBackend::software);
        DoubleText software = format_double(value);
        ASSERT_EQ(hardware.view(), software.view()) << std::bit_cast<std::uint64_t>(value);
    }
    select_arithmetic_backend(ArithmeticBackend::hardware);
}

#endif

}  // namespace
