#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "arithmetic/extended.h"
#include "calculator/cube_root.h"
#include "console/format_double.h"
#include "tests/support/both_backends.h"

namespace {

int polls = 0;
void count_poll() { ++polls; }
// A mark that stays set: every poll calls count_poll.
const std::atomic<bool> always_pending{true};

struct SearchOutcome {
    int passes;
    double midpoint;
};

// The search as steps 11, 15 and 16 set it up: tolerance 1E-07, low 0, high X.
SearchOutcome search(double x) {
    CalculatorVariables v;
    v.tolerance = 1E-07;
    v.entered_value = x;
    v.low = 0;
    v.high = x;
    polls = 0;
    search_cube_root(v, SearchPoll{&always_pending, count_poll});
    EXPECT_EQ(polls % 5, 0) << "every pass polls five times";
    return {polls / 5, v.midpoint};
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

struct SearchCase {
    double typed;
    int passes;
    double midpoint;
    std::string_view item;  // what print_number writes: the text and one blank
};

// From low 0 and high 1 the midpoints run 1/2, 3/4, 7/8 and so on, so the 24th is 1 - 2^-24. For 8
// the second midpoint is exactly 2, yet the search goes on and closes in from below, reaching 2 -
// 2^-24 on pass 27.
const SearchCase specified_cases[] = {
    {0, 0, 0, " 0 "},
    {1, 24, 1 - 0x1p-24, " .9999999403953552 "},
    {2, 25, 1.2599210143089294, " 1.259921014308929 "},
    {8, 27, 2 - 0x1p-24, " 1.999999940395355 "},
    {27, 29, 2.9999999720603228, " 2.999999972060323 "},
    {1000, 34, 9.999999951105565, " 9.999999951105565 "},
    {2.7E+25, 109, 300000000.00000006, " 300000000.0000001 "},
    {0x1p87, 111, 0x1p29 - 0x1p-24, " 536870911.9999999 "},
};

class CubeRootSearch : public BothBackends {};

std::string item_of(double value) { return std::string(format_double(value).view()) + " "; }

}  // namespace

TEST_P(CubeRootSearch, EndsAfterTheSpecifiedPassesOnTheSpecifiedMidpoint) {
    for (const SearchCase& c : specified_cases) {
        SCOPED_TRACE(c.typed);
        SearchOutcome outcome = search(c.typed);
        EXPECT_EQ(outcome.passes, c.passes);
        EXPECT_EQ(bits(outcome.midpoint), bits(c.midpoint));
        EXPECT_EQ(item_of(outcome.midpoint), c.item);
    }
}

// Above 2^87 the ends become neighbouring doubles that no pass separates; the
// search stops on the first pass that changes nothing.
TEST_P(CubeRootSearch, EndsOnAPassThatChangesNothing) {
    // The roots here exceed 2^29, where neighbouring doubles are at least 2^-23, about 1.19E-07,
    // apart: more than the tolerance.
    for (double typed : {1E+30, 1.5474250491067253E+27, 1.7976931348623157E308}) {
        SCOPED_TRACE(typed);
        SearchOutcome outcome = search(typed);
        EXPECT_GT(outcome.passes, 0);
        EXPECT_NEAR(outcome.midpoint / std::cbrt(typed), 1, 1E-15);
    }
}

TEST_P(CubeRootSearch, ScalesValuesBelowOneAndMirrorsNegativeValues) {
    // clang-format off
    const SearchCase cases[] = {
        {0.5, -1, 0, " .7937005460262299 "},
        {1E-08, -1, 0, " .00215443484375 "},
        {1E-30, -1, 0, " 9.999999760604123D-11 "},
        {-8, -1, 0, "-1.999999940395355 "},
        {-1, -1, 0, "-.9999999403953552 "},
        {-0.0, 0, 0, " 0 "},
    };
    // clang-format on
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.typed);
        SearchOutcome outcome = search(c.typed);
        // A count of -1 leaves the passes unchecked; only the printed text counts then.
        if (c.passes >= 0) {
            EXPECT_EQ(outcome.passes, c.passes);
        }
        EXPECT_EQ(item_of(outcome.midpoint), c.item);
    }
    // The root of the smallest subnormal keeps its seven digits.
    SearchOutcome tiny = search(0x1p-1074);
    // The exact root is 2^-358, so only the ratio can show whether its digits are right.
    EXPECT_NEAR(tiny.midpoint / std::cbrt(0x1p-1074), 1, 1E-7);
}

INSTANTIATE_TEST_SUITE_P(BothBackends, CubeRootSearch, both_backends(), backend_name);
