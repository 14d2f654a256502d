// The Break poll and the stop it leads to.
#pragma once

// Returns when no stop is pending; otherwise ends the program with "*Break*".
// Acts on the pause and printer-echo keys on the way.
void poll_break();

[[noreturn]] void stop_on_break();

// Called from the SIGINT handler and the keyboard handler: only records.
void record_stop_event();
