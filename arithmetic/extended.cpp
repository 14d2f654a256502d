// The operations the program calls: one global switch between the backends,
// tested on every call (no table, no lock: the program has one thread).
#include "arithmetic/extended.h"

#include "arithmetic/x87_format.h"

namespace {
// Constant-initialised, so that it holds before any other initialiser runs.
bool software_selected = !TORVANEX_X87;
}  // namespace

bool hardware_arithmetic_available() { return x87_backend::available(); }

void select_arithmetic_backend(ArithmeticBackend backend) {
    software_selected = backend == ArithmeticBackend::software || !hardware_arithmetic_available();
}

ArithmeticBackend arithmetic_backend() {
    return software_selected ? ArithmeticBackend::software : ArithmeticBackend::hardware;
}

Extended ext_from_int64(std::int64_t value) {
    return software_selected ? soft_backend::from_int64(value) : x87_backend::from_int64(value);
}

Extended ext_from_double(double value) {
    return software_selected ? soft_backend::from_double(value) : x87_backend::from_double(value);
}

double to_double(Extended value) {
    return software_selected ? soft_backend::to_double(value) : x87_backend::to_double(value);
}

Extended ext_add(Extended a, Extended b) {
    return software_selected ? soft_backend::add(a, b) : x87_backend::add(a, b);
}

Extended ext_sub(Extended a, Extended b) {
    return software_selected ? soft_backend::sub(a, b) : x87_backend::sub(a, b);
}

Extended ext_mul(Extended a, Extended b) {
    return software_selected ? soft_backend::mul(a, b) : x87_backend::mul(a, b);
}

Extended ext_div(Extended a, Extended b) {
    return software_selected ? soft_backend::div(a, b) : x87_backend::div(a, b);
}

// Sign operations touch only the sign bit, NaNs included, and mark nothing.
Extended ext_abs(Extended a) {
    return Extended{a.significand, static_cast<std::uint16_t>(a.sign_exponent & 0x7FFF)};
}

Extended ext_neg(Extended a) {
    return Extended{a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ 0x8000)};
}

int ext_compare(Extended a, Extended b) {
    return software_selected ? soft_backend::compare(a, b) : x87_backend::compare(a, b);
}

Extended ext_scale(Extended value, const ExtendedFactors& factors) {
    return software_selected ? soft_backend::scale(value, factors)
                             : x87_backend::scale(value, factors);
}

SteppedExtended ext_scale_double(double value, const ExtendedFactors& factors,
                                 const Extended& ceiling, const Extended& step) {
    return software_selected ? soft_backend::scale_double(value, factors, ceiling, step)
                             : x87_backend::scale_double(value, factors, ceiling, step);
}

LimitedDouble ext_scale_to_double(std::uint64_t integer, const ExtendedFactors& factors,
                                  const Extended& limit) {
    return software_selected ? soft_backend::scale_to_double(integer, factors, limit)
                             : x87_backend::scale_to_double(integer, factors, limit);
}

bool ext_cube_root_pass(const CubeRootInterval& interval, double tolerance, double target,
                        void (*poll)()) {
    return software_selected ? soft_backend::cube_root_pass(interval, tolerance, target, poll)
                             : x87_backend::cube_root_pass(interval, tolerance, target, poll);
}

int take_arithmetic_exception() {
    // Both backends' marks are taken, so a switch between them loses none.
    const unsigned marks =
        soft_backend::take_exception_flags() | x87_backend::take_exception_flags();
    if ((marks & 0x01) != 0)
        return 0x81;
    if ((marks & 0x04) != 0)
        return 0x83;
    if ((marks & 0x08) != 0)
        return 0x84;
    return 0;
}
