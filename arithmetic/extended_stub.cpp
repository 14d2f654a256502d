// Placeholder until the two backends land: long double for everything.
#include <cstring>

#include "arithmetic/extended.h"

namespace {
// Only the ten bytes of the x87 format are copied, so the record's significand and sign-exponent
// word must lie in that order; the padding above them stays zero from the initializer.
long double to_ld(Extended e) {
    long double v = 0;
    std::memcpy(&v, &e, 10);
    return v;
}
Extended from_ld(long double v) {
    Extended e;
    std::memcpy(&e, &v, 10);
    return e;
}
ArithmeticBackend selected = ArithmeticBackend::hardware;
}  // namespace

bool hardware_arithmetic_available() { return true; }
void select_arithmetic_backend(ArithmeticBackend backend) { selected = backend; }
ArithmeticBackend arithmetic_backend() { return selected; }
// Exact for every value, since the format's 64-bit significand holds any int64.
Extended ext_from_int64(std::int64_t value) { return from_ld(static_cast<long double>(value)); }
Extended ext_from_double(double value) { return from_ld(value); }
double to_double(Extended value) { return static_cast<double>(to_ld(value)); }
Extended ext_add(Extended a, Extended b) { return from_ld(to_ld(a) + to_ld(b)); }
Extended ext_sub(Extended a, Extended b) { return from_ld(to_ld(a) - to_ld(b)); }
Extended ext_mul(Extended a, Extended b) { return from_ld(to_ld(a) * to_ld(b)); }
Extended ext_div(Extended a, Extended b) { return from_ld(to_ld(a) / to_ld(b)); }
// Clears bit 15, the sign, without arithmetic: 0xBFFF becomes 0x3FFF, so -1 becomes 1, and -0
// becomes +0.
Extended ext_abs(Extended a) { return Extended{a.significand, static_cast<std::uint16_t>(a.sign_exponent & 0x7FFF)}; }
Extended ext_neg(Extended a) { return Extended{a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ 0x8000)}; }
int ext_compare(Extended a, Extended b) {
    long double x = to_ld(a), y = to_ld(b);
    // A NaN on either side fails all three tests and gives 2, so callers must not read a positive
    // result as greater.
    return x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;
}
int take_arithmetic_exception() { return 0; }
