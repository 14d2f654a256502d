// The Break poll and the stop it leads to.
#pragma once

// Returns when no stop is pending; otherwise ends the program with "*Break*".
// Acts on the pause and printer-echo keys on the way. The first call installs
// the keyboard handler that records those keys.
void poll_break();

[[noreturn]] void stop_on_break();

// Called from the SIGINT handler and the keyboard handler: only records (a
// stop, or while paused the end of the pause) and wakes a blocked key wait.
// Async-signal-safe.
void record_stop_event();

// Takes the keyboard handler out again (the end road, after the key wait).
void remove_break_handler();

// Clears every recorded key event and forgets the installed handler (tests).
void reset_key_events();
