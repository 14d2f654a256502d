// One typed line read as the value prompt reads it: a double item from the
// start of the line, whose terminator must be the end of the line. Shared by
// build/numconv, the tests, the fuzz target and the benchmarks.
#pragma once

#include <string_view>

#include "console/scan_number.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"

struct TypedValue {
    enum Outcome { accepted, refused, redo } outcome = accepted;
    double value = 0;     // when accepted
    MessageId error = 0;  // when refused: overflow_error or type_mismatch_error
};

inline TypedValue read_typed_value(std::string_view line) {
    TypedValue result;
    bool was_intercepting = run_state().interceptor;
    run_state().interceptor = true;
    try {
        NumberScan scan = scan_number(line, 0, double_item);
        result.value = scan.value;
        if (scan.terminator != 0)
            result.outcome = TypedValue::redo;
    } catch (const InterceptedError& error) {
        result.outcome = TypedValue::refused;
        result.error = error.id;
    }
    run_state().interceptor = was_intercepting;
    return result;
}
