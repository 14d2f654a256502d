// The one record of the run-time frame.
#pragma once

#include "runtime/message_table.h"

struct RunState {
    MessageId error = 0;             // the outcome being ended with; 0 for none
    bool stdin_redirected = false;   // standard input is not the console
    bool stdout_redirected = false;  // standard output is not the console
    bool break_checking = false;     // the Break poll acts (the module asks for it)
    bool stop_requested = false;     // a stop was taken and is being acted on
    bool paused = false;             // the pause key holds the program
    bool trace = false;              // never switched on by the calculator
    bool interceptor = false;        // a typed item is being converted: errors go back to it
    bool saved_break_check = false;  // the system's own break checking as found at start
};

RunState& run_state();
void reset_run_state();
