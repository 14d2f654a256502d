// The Break poll and the stop it leads to.
#pragma once

#include <atomic>

namespace break_poll_detail {
// Set by the handlers when they record a key event, and from the start (and
// by reset_key_events) until a poll has installed the keyboard handler; only
// the poll's slow path clears it.
extern std::atomic<bool> attention;
void poll_break_slow();
}  // namespace break_poll_detail

// Returns when no stop is pending; otherwise ends the program with "*Break*".
// Acts on the pause and printer-echo keys on the way. The first call installs
// the keyboard handler that records those keys. With nothing recorded it is
// one relaxed load at the call site: it runs five times in every search pass.
inline void poll_break() {
    if (break_poll_detail::attention.load(std::memory_order_relaxed)) [[unlikely]]
        break_poll_detail::poll_break_slow();
}

// poll_break() in its two halves, for a loop that makes the test in line
// itself (the search): the mark it reads, and what it calls when the mark is set.
inline const std::atomic<bool>& break_pending_mark() { return break_poll_detail::attention; }
inline void take_pending_break() { break_poll_detail::poll_break_slow(); }

// The poll of a key wait that ends the program its own way: acts on the pause
// and printer-echo keys as poll_break does, and returns true where poll_break
// would stop (the stop is taken). The line editor's wait uses it, where a stop
// is its edit action 3.
bool take_break_events();

// Whether an event was recorded that no poll has taken yet. The keyboard
// handler records an event after queueing the keys that came before it, so
// once this says yes, a look at the keyboard finds them.
bool key_event_pending();

// Whether a stop was recorded that no poll has taken yet. Async-signal-safe;
// a printer that is not ready asks it while it is waited for.
bool stop_event_recorded();

[[noreturn]] void stop_on_break();

// Called from the system's stop (POSIX: the SIGINT handler) and the keyboard
// handler: only records (a stop, or while paused the end of the pause) and
// wakes a blocked key wait. Async-signal-safe.
void record_stop_event();

// Takes the keyboard handler out again (the end road, after the key wait).
void remove_break_handler();

// Clears every recorded key event and forgets the installed handler (tests,
// and whoever installs another keyboard: the next poll installs it there).
void reset_key_events();
