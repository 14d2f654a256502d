#include "console/power_of_ten_table.h"

#include <cstdio>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/both_backends.h"
#include "tests/support/printers.h"
#include "tools/power_table_generator.h"

namespace {

TEST(PowerOfTenTable, AgreesWithTheExactRecomputation) { EXPECT_EQ(check_power_table(stderr), 0); }

TEST(PowerOfTenTable, FindsTheRowOfEachOctalDigit) {
    int scale = 1;
    for (int place = 0; place < 3; ++place, scale *= 8) {
        for (int digit = 1; digit <= (place < 2 ? 7 : 5); ++digit) {
            EXPECT_EQ(power_of_ten_row(place, digit, false).exponent, digit * scale);
            EXPECT_EQ(power_of_ten_row(place, digit, true).exponent, -digit * scale);
        }
    }
}

// The chain a conversion hands to the arithmetic: the row of each nonzero
// octal digit, lowest place first, and none for a zero digit.
TEST(PowerOfTenTable, ChainsTheRowOfEachNonzeroOctalDigit) {
    for (int exponent = -383; exponent <= 383; ++exponent) {
        SCOPED_TRACE(exponent);
        ExtendedFactors chain = power_of_ten_chain(exponent);
        int magnitude = exponent < 0 ? -exponent : exponent;
        int sum = 0;
        for (int place = 0; place < 3; ++place) {
            int digit = (magnitude >> (3 * place)) & 7;
            if (digit == 0) {
                EXPECT_EQ(chain.factor[place], nullptr);
                continue;
            }
            const PowerOfTen& row = power_of_ten_row(place, digit, exponent < 0);
            ASSERT_NE(chain.factor[place], nullptr);
            EXPECT_EQ(*chain.factor[place], row.value);
            sum += row.exponent;
        }
        EXPECT_EQ(sum, exponent);
    }
}

class PowerOfTenScaling : public BothBackends {};
INSTANTIATE_TEST_SUITE_P(Backends, PowerOfTenScaling, both_backends(), backend_name);

// value × 10^exponent as printing scales it, with a ceiling it never reaches.
Extended scale_by_power_of_ten(double value, int exponent) {
    const Extended infinity = ext_from_double(std::numeric_limits<double>::infinity());
    return ext_scale_double(value, power_of_ten_chain(exponent), infinity, infinity).value;
}

// One rounded product per nonzero octal digit, the lowest digit first: 10^346
// (octal 532) is 10^2, then 10^24, then 10^320, each product rounded.
TEST_P(PowerOfTenScaling, MultipliesByOneFactorPerOctalDigit) {
    Extended one = ext_from_int64(1);
    Extended expected =
        ext_mul(ext_mul(ext_mul(one, exact_power_of_ten(-2)), exact_power_of_ten(-24)),
                exact_power_of_ten(-320));
    EXPECT_EQ(scale_by_power_of_ten(1.0, -346), expected);
    EXPECT_EQ(scale_by_power_of_ten(1.0, 0), one);
    EXPECT_EQ(scale_by_power_of_ten(1.0, 64), exact_power_of_ten(64));
    Extended seven = ext_from_int64(7);
    EXPECT_EQ(scale_by_power_of_ten(7.0, 9),
              ext_mul(ext_mul(seven, exact_power_of_ten(1)), exact_power_of_ten(8)));
}

}  // namespace
