// Failures: an operation that fails calls raise_error and does not return.
#pragma once

#include "runtime/run_state.h"

// Thrown only while run_state().interceptor is set, and caught only by the
// conversion of a typed item that set it.
struct InterceptedError {
    MessageId id;
};

// Unless intercepted: records id as the outcome, runs the error list, resets
// the floating-point state and reports (report_error), which ends the program.
[[noreturn]] void raise_error(MessageId id);
