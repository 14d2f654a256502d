#include "runtime/raise_error.h"

#include "runtime/error_report.h"
#include "runtime/faults.h"
#include "runtime/hook_list.h"

[[noreturn]] void raise_error(MessageId id) {
    RunState& state = run_state();
    if (state.interceptor)
        throw InterceptedError{id};  // caught only by the conversion that set the interceptor
    state.error = id;
    // What the failed step still holds (its temporary texts) is let go first.
    hook_lists().error.run();
    // The sticky exception marks of the failed step must not reach the report
    // or anything after it.
    reset_floating_point_state();
    report_error();
}
