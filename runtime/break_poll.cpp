#include "runtime/break_poll.h"

#include <atomic>
#include <cstdint>

#include "console/text_screen.h"
#include "platform/pc/pc_keys.h"
#include "platform/platform.h"
#include "runtime/end_road.h"
#include "runtime/message_table.h"
#include "runtime/run_state.h"

namespace {

// What the keyboard handler records for the poll. Only the handlers set a
// mark and only the poll clears one, so setting a mark twice counts once and
// an event recorded while the poll looks is never lost.
struct KeyEvents {
    std::atomic<bool> stop{false};          // the stop key was pressed
    std::atomic<bool> pause{false};         // the pause key, or a key that ends the pause
    std::atomic<bool> printer_echo{false};  // the printer-echo key was pressed
    // At least one of the three may be set, or the handler is still to be
    // installed: the mark the inlined poll reads.
    std::atomic<bool>& pending = break_poll_detail::attention;
    std::atomic<bool> paused{false};  // the handler's copy of the pause state
};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler records events");

KeyEvents events;

namespace scan = pc_scan;  // the PC keyboard's scan codes

void record(std::atomic<bool>& mark) {
    mark.store(true, std::memory_order_release);
    events.pending.store(true, std::memory_order_release);
    if (Keyboard* keyboard = platform().keyboard)
        keyboard->wake();
}

// Records the end of the pause, once: the SIGINT handler and the keyboard's
// reader may both try. False when the handler's copy says it is not paused.
bool end_pause() {
    if (!events.paused.exchange(false, std::memory_order_acq_rel))
        return false;
    record(events.pause);
    return true;
}

// Reads and clears a mark; a plain load first, so that a clear mark costs no
// locked instruction.
bool take(std::atomic<bool>& mark) {
    return mark.load(std::memory_order_relaxed) && mark.exchange(false, std::memory_order_acq_rel);
}

// Sees every key as it arrives, possibly on the keyboard's own thread: it
// only records, and tells the keyboard whether to drop the key.
class BreakKeyHandler : public KeyHandler {
  public:
    // The keyboard's own pause and printer-echo keys, where it has only pairs;
    // the stop comes from the system (take_over_break_checking).
    void on_event(Event event) override {
        switch (event) {
        case Event::pause:
            if (!events.paused.load(std::memory_order_acquire))
                record(events.pause);
            break;
        case Event::printer_echo:
            record(events.printer_echo);
            break;
        }
    }

    bool on_key(PcKey& key) override {
        if (!events.paused.load(std::memory_order_acquire))
            return false;
        // The key that ends the pause is swallowed; the keys that arrive with
        // it, before the poll has taken the end, are typed as usual.
        // The keypad's 0 shares the Insert key: ignored whatever it carries.
        if (key.scan != scan::insert)
            end_pause();
        return true;
    }

    // The PC's own algorithm, on every press and release.
    bool on_scan_code(std::uint8_t code, ShiftState shift) override {
        const bool paused = events.paused.load(std::memory_order_acquire);
        // A prefix belongs to the code after it: the checks below take Ctrl-PrtSc
        // and Break with or without theirs. While paused it is held back, as
        // the code after it will be unless that is a shift key.
        if (code == scan::extended_prefix || code == scan::pause_prefix)
            return paused;
        if (shift.ctrl && code == scan::keypad_star)
            record(events.printer_echo);
        if (shift.ctrl && code == scan::num_lock) {
            if (!shift.alt && !paused)
                record(events.pause);
            return true;
        }
        if (shift.ctrl && code == scan::scroll_lock) {
            if (shift.alt)
                return true;  // no network passes Ctrl-Alt-Break on here
            if (!paused)
                record(events.stop);
            else
                end_pause();
        }
        if (!paused)
            return false;
        return swallowed_while_paused(code & ~scan::release_bit);
    }

  private:
    // While paused a release counts as a press: the shift keys go on to the
    // keyboard's own flags, the lock keys, Insert and Alt do nothing, and any
    // other key ends the pause without being typed. The pause ends there and
    // then, as on the PC, where the poll sees its end before a second key
    // can come: the keys that arrive with it (a paste) are typed.
    static bool swallowed_while_paused(std::uint8_t key) {
        switch (key) {
        case scan::ctrl:
        case scan::left_shift:
        case scan::right_shift:
            return false;
        case scan::insert:
        case scan::caps_lock:
        case scan::num_lock:
        case scan::scroll_lock:
        case scan::alt:
            return true;
        default:
            end_pause();
            return true;
        }
    }
};

BreakKeyHandler break_key_handler;
Keyboard* handler_keyboard = nullptr;  // where the handler is installed, if anywhere

[[gnu::always_inline]] inline void install_break_handler() {
    Keyboard* keyboard = platform().keyboard;
    if (keyboard == handler_keyboard || keyboard == nullptr)
        return;
    keyboard->set_key_handler(&break_key_handler);
    handler_keyboard = keyboard;
}

void set_paused(bool paused) {
    run_state().paused = paused;
    events.paused.store(paused, std::memory_order_release);
}

// Nothing runs while paused: bring the terminal up to date, then sleep until
// the handler records the next event.
void wait_out_the_pause() {
    if (Display* display = platform().display)
        display->present();
    platform().keyboard->wait_for_wake();
}

}  // namespace

void record_stop_event() {
    if (!end_pause())  // the stop key only ends a pause
        record(events.stop);
}

std::atomic<bool> break_poll_detail::attention{true};

namespace {

// The poll itself, in both of its callers: a stop that it takes is returned.
[[gnu::always_inline]] inline bool take_events() {
    RunState& state = run_state();
    if (!state.break_checking)
        return false;  // the mark stays set: the handler is installed once checking begins
    install_break_handler();
    for (;;) {
        if (take(events.pending)) {
            if (take(events.printer_echo)) {
                text_screen().printer_echo = !text_screen().printer_echo;
                events.pending.store(true, std::memory_order_release);
                continue;
            }
            if (take(events.pause)) {
                set_paused(!state.paused);
                events.pending.store(true, std::memory_order_release);
                continue;
            }
            if (take(events.stop)) {
                state.stop_requested = true;
                set_paused(false);
                events.pending.store(true, std::memory_order_release);
                break;
            }
        }
        if (!state.paused)
            break;
        // No key can end the pause once the terminal has hung up.
        if (platform().keyboard->input_ended()) {
            set_paused(false);
            break;
        }
        wait_out_the_pause();
    }
    if (handler_keyboard == nullptr)
        events.pending.store(true, std::memory_order_release);  // no keyboard yet: look again
    if (!state.stop_requested)
        return false;
    state.stop_requested = false;
    return true;
}

}  // namespace

bool take_break_events() { return take_events(); }

void break_poll_detail::poll_break_slow() {
    if (take_events())
        stop_on_break();
}

bool stop_event_recorded() { return events.stop.load(std::memory_order_acquire); }

bool key_event_pending() {
    return run_state().break_checking && events.pending.load(std::memory_order_acquire);
}

[[noreturn]] void stop_on_break() {
    platform().keyboard->discard_typeahead();
    run_state().error = break_message;
    write_message(break_message);
    take_end_road();
}

void remove_break_handler() {
    if (handler_keyboard != nullptr && handler_keyboard == platform().keyboard)
        handler_keyboard->set_key_handler(nullptr);
    handler_keyboard = nullptr;
}

void reset_key_events() {
    events.stop.store(false);
    events.pause.store(false);
    events.printer_echo.store(false);
    events.pending.store(true);  // the next poll installs the handler again
    events.paused.store(false);
    handler_keyboard = nullptr;
}
