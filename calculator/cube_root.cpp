#include "calculator/cube_root.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "arithmetic/extended.h"

namespace {

bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Bisection on [low, high] as stored: the width and the cube are formed with
// 64-bit significands, and only what is stored into a variable is a double.
void bisect(CalculatorVariables& v, double x, void (*poll)()) {
    const Extended two = ext_from_double(2);
    const Extended zero = ext_from_double(0);
    const Extended target = ext_from_double(x);
    for (;;) {
        Extended width = ext_abs(ext_sub(ext_from_double(v.low), ext_from_double(v.high)));
        if (ext_less(width, ext_from_double(v.tolerance)))
            return;
        poll();
        v.midpoint =
            to_double(ext_div(ext_add(ext_from_double(v.low), ext_from_double(v.high)), two));
        poll();
        Extended m = ext_from_double(v.midpoint);
        Extended t = ext_sub(ext_mul(ext_mul(m, m), m), target);
        poll();
        const double low_before = v.low;
        const double high_before = v.high;
        if (ext_less(t, zero))
            v.low = v.midpoint;
        else
            v.high = v.midpoint;
        poll();
        poll();
        // Past 2^87 the ends become neighbouring doubles that the midpoint
        // rounds back onto; such a pass changes nothing, and neither would any
        // after it.
        if (same(v.low, low_before) && same(v.high, high_before))
            return;
    }
}

}  // namespace

void search_cube_root(CalculatorVariables& v, void (*poll)()) {
    const double x = v.entered_value;
    const double magnitude = std::fabs(x);
    if (magnitude >= 1 || magnitude == 0) {
        if (x >= 0) {
            bisect(v, x, poll);
            return;
        }
    }
    // The interval from 0 to X holds the root only for X of 1 and more. A
    // magnitude below 1 is brought into [1, 8) by a power of 8 and its root
    // scaled back by the power of 2, both exact; a negative X takes the
    // negated root of its magnitude.
    int k = 0;
    double scaled = magnitude;
    while (scaled < 1) {
        scaled = std::ldexp(scaled, 3);
        ++k;
    }
    v.low = 0;
    v.high = scaled;
    bisect(v, scaled, poll);
    v.midpoint = std::ldexp(v.midpoint, -k);
    if (x < 0)
        v.midpoint = -v.midpoint;
}
