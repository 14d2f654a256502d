#include "runtime/faults.h"

#include <cstdint>

#include "arithmetic/extended.h"
#include "runtime/fatal_error.h"
#include "runtime/raise_error.h"
#include "runtime/startup_record.h"

namespace {

// The floating-point support's exception codes from 0x81 on, in order. The
// arithmetic reports only the first, third and fourth; the others keep their
// places for the support's other reports.
constexpr MessageId floating_point_errors[] = {
    overflow_error,          // 0x81 invalid operation
    illegal_function_call,   // 0x82
    division_by_zero_error,  // 0x83 division by zero
    overflow_error,          // 0x84 overflow
    overflow_error,          // 0x85
    illegal_function_call,   // 0x86
    illegal_function_call,   // 0x87
    illegal_function_call,   // 0x88
    overflow_error,          // 0x89
    illegal_function_call,   // 0x8A
    illegal_function_call,   // 0x8B
};

constexpr int first_floating_point_code = 0x81;

}  // namespace

[[noreturn]] void division_fault() { raise_error(division_by_zero_error); }

[[noreturn]] void overflow_trap() {
    raise_error(start_up_state().program_entered ? overflow_error : illegal_function_call);
}

[[noreturn]] void early_fault(ArithmeticFault) { fatal_error(3); }

[[noreturn]] void arithmetic_fault(ArithmeticFault fault) {
    run_state().interceptor = false;
    switch (fault) {
    case ArithmeticFault::integer_overflow:
        overflow_trap();
    case ArithmeticFault::invalid:
        raise_floating_point_exception(0x81);
    case ArithmeticFault::zero_divide:
        raise_floating_point_exception(0x83);
    case ArithmeticFault::overflow:
        raise_floating_point_exception(0x84);
    case ArithmeticFault::division:
        break;
    }
    division_fault();
}

MessageId error_for_floating_point_exception(int code) {
    const int index = code - first_floating_point_code;
    if (index < 0 || index >= static_cast<int>(std::size(floating_point_errors)))
        return 0;
    return floating_point_errors[index];
}

[[noreturn]] void raise_floating_point_exception(int code) {
    const MessageId error = error_for_floating_point_exception(code);
    // No code outside the table is ever reported; should one be, it still
    // stops the program rather than pass unnoticed.
    raise_error(error != 0 ? error : illegal_function_call);
}

void check_floating_point() {
    if (const int code = take_arithmetic_exception())
        raise_floating_point_exception(code);
}

void reset_floating_point_state() { (void)take_arithmetic_exception(); }
