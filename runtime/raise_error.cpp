#include "runtime/raise_error.h"

[[noreturn]] void raise_error(MessageId id) {
    if (run_state().interceptor)
        throw InterceptedError{id};
    run_state().error = id;
    report_error();
}
