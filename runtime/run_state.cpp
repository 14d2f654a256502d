/*
 * Holds the state record; resetting assigns in place, keeping references valid.
 */
#include "runtime/run_state.h"

namespace {
RunState state;
}

RunState& run_state() { return state; }

void reset_run_state() { state = RunState{}; }
