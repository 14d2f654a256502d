#include "calculator/cube_root.h"

#include <cmath>

#include "arithmetic/extended.h"

namespace {

// Bisection on [low, high] as stored: the width and the cube are formed with
// 64-bit significands, and only what is stored into a variable is a double.
// Past 2^87 the ends become neighbouring doubles that the midpoint rounds back
// onto; such a pass changes nothing, and neither would any after it, so the
// search ends there too.
void bisect(CalculatorVariables& v, double x, const SearchPoll& poll) {
    ext_cube_root_search(CubeRootInterval{&v.low, &v.high, &v.midpoint}, v.tolerance, x, poll);
}

}  // namespace

void search_cube_root(CalculatorVariables& v, const SearchPoll& poll) {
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
