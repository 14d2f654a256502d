// Every way out of a running program passes through the end road once.
#pragma once

#include "runtime/run_state.h"

// The normal end: exit code 0.
[[noreturn]] void end_program();

// The common road after error has been set (and a report written): end list,
// key wait, console restoration, the undo of every start-up change, exit.
[[noreturn]] void take_end_road();

// Writes "Hit any key to return to system" and waits for a key.
void wait_any_key();
