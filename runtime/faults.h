// What the run time makes of a fault: the handlers of the platform (signals
// on POSIX, through the two below) and the arithmetic's exception check call
// these. None returns.
#pragma once

#include "platform/system.h"
#include "runtime/run_state.h"

// "Division by zero" (11).
[[noreturn]] void division_fault();
// "Overflow" (6) in the calculator's own code, "Illegal function call" (5)
// during start-up.
[[noreturn]] void overflow_trap();

// The handlers start-up gives the system (platform/system.h). The early one
// makes every fault fatal "R6003"; the run time's own turns each into its
// run-time error, never handing it to an interceptor (nothing may be thrown
// from where the system calls it).
[[noreturn]] void early_fault(ArithmeticFault fault);
[[noreturn]] void arithmetic_fault(ArithmeticFault fault);

// The floating-point support's exception codes 0x81 to 0x8B and the numbered
// errors they become; 0 for a code outside the table.
MessageId error_for_floating_point_exception(int code);
[[noreturn]] void raise_floating_point_exception(int code);

// The check point after arithmetic: raises the exception that the operations
// since the last check marked, if any.
void check_floating_point();

// Clears the marks of exceptions that happened before: start-up does it, and
// the error road before its report.
void reset_floating_point_state();
