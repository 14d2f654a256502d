#include "runtime/raise_error.h"

#include "arithmetic/extended.h"

[[noreturn]] void raise_error(MessageId id) {
    RunState& state = run_state();
    if (state.interceptor)
        throw InterceptedError{id};  // caught only by the conversion that set the interceptor
    state.error = id;
    // The sticky exception marks of the failed step must not reach the report
    // or anything after it.
    take_arithmetic_exception();
    report_error();
}
