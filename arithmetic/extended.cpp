// The program's fused calls, and the single operations they are defined by
// (for the tests and tools): one global switch between the backends, tested
// on every call (no table, no lock: the program has one thread).
#include "arithmetic/extended.h"

#include "arithmetic/extended_soft.h"
#include "arithmetic/extended_x87.h"
#include "arithmetic/x87_format.h"

namespace {
// Constant-initialised, so that it holds before any other initialiser runs.
bool software_selected = !TORVANEX_X87;
}  // namespace

// Without the x87 format there is no hardware backend to name: every call is
// the software's.
#if TORVANEX_X87
#define ON_SELECTED_BACKEND(call) (software_selected ? soft_backend::call : x87_backend::call)
#else
#define ON_SELECTED_BACKEND(call) (soft_backend::call)
#endif

bool hardware_arithmetic_available() {
#if TORVANEX_X87
    return x87_backend::available();
#else
    return false;
#endif
}

void select_arithmetic_backend(ArithmeticBackend backend) {
    software_selected = backend == ArithmeticBackend::software || !hardware_arithmetic_available();
}

ArithmeticBackend arithmetic_backend() {
    return software_selected ? ArithmeticBackend::software : ArithmeticBackend::hardware;
}

Extended ext_from_int64(std::int64_t value) { return ON_SELECTED_BACKEND(from_int64(value)); }

Extended ext_from_double(double value) { return ON_SELECTED_BACKEND(from_double(value)); }

double to_double(Extended value) { return ON_SELECTED_BACKEND(to_double(value)); }

Extended ext_add(Extended a, Extended b) { return ON_SELECTED_BACKEND(add(a, b)); }

Extended ext_sub(Extended a, Extended b) { return ON_SELECTED_BACKEND(sub(a, b)); }

Extended ext_mul(Extended a, Extended b) { return ON_SELECTED_BACKEND(mul(a, b)); }

Extended ext_div(Extended a, Extended b) { return ON_SELECTED_BACKEND(div(a, b)); }

// Sign operations touch only the sign bit, NaNs included, and mark nothing.
Extended ext_abs(Extended a) {
    return Extended{a.significand, static_cast<std::uint16_t>(a.sign_exponent & 0x7FFF)};
}

Extended ext_neg(Extended a) {
    return Extended{a.significand, static_cast<std::uint16_t>(a.sign_exponent ^ 0x8000)};
}

int ext_compare(Extended a, Extended b) { return ON_SELECTED_BACKEND(compare(a, b)); }

SteppedExtended ext_scale_double(double value, const ExtendedFactors& factors,
                                 const Extended& ceiling, const Extended& step) {
    return ON_SELECTED_BACKEND(scale_double(value, factors, ceiling, step));
}

LimitedDouble ext_scale_to_double(std::uint64_t integer, const ExtendedFactors& factors,
                                  const Extended& limit) {
    return ON_SELECTED_BACKEND(scale_to_double(integer, factors, limit));
}

bool ext_cube_root_pass(const CubeRootInterval& interval, double tolerance, double target,
                        const SearchPoll& poll) {
    return ON_SELECTED_BACKEND(cube_root_pass(interval, tolerance, target, poll));
}

void ext_cube_root_search(const CubeRootInterval& interval, double tolerance, double target,
                          const SearchPoll& poll) {
    ON_SELECTED_BACKEND(cube_root_search(interval, tolerance, target, poll));
}

int take_arithmetic_exception() {
    // Both backends' marks are taken, so a switch between them loses none.
#if TORVANEX_X87
    const unsigned marks =
        soft_backend::take_exception_flags() | x87_backend::take_exception_flags();
#else
    const unsigned marks = soft_backend::take_exception_flags();
#endif
    if ((marks & 0x01) != 0)
        return 0x81;
    if ((marks & 0x04) != 0)
        return 0x83;
    if ((marks & 0x08) != 0)
        return 0x84;
    return 0;
}
