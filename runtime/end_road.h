// Every way out of a running program passes through the end road once.
#pragma once

#include "runtime/run_state.h"

// The normal end: exit code 0.
[[noreturn]] void end_program();

// The common road after error has been set (and a report written): end list,
// key wait, console restoration, the undo of every start-up change, exit.
// Exit code 0 when error is 0 or the Break, 1 after any other report. A start-up
// failure (class 0x98) skips the key wait and the console's restoration.
[[noreturn]] void take_end_road();

// Standard output's reader went away: no report (there is no one to read
// it), the end road without the key wait, and Host::lost_reader_exit.
[[noreturn]] void end_on_lost_reader();

// After a fatal message: puts back what start-up had changed by then and
// ends with exit code 255 (no end list, no key wait, no console restoration).
[[noreturn]] void take_fatal_end_road();

// Start-up enters the end road's own routines in the termination list: the
// key wait after a report, then the console's restoration.
void enter_termination_hooks();

void reset_end_road();
