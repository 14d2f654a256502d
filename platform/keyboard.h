// The PC keyboard as the console sees it: keys as (character code, scan code)
// pairs of the BIOS keyboard service, a type-ahead buffer, and a hook that sees
// every key as it arrives (the keyboard interrupt's place): as the pair where
// the keyboard only has pairs (a terminal), as the raw scan codes where it has
// those (the browser's key presses and releases).
#pragma once

#include <cstdint>

struct PcKey {
    std::uint8_t character = 0;  // 0 (or 224 on an enhanced keyboard) marks an extended key
    std::uint8_t scan = 0;
    bool operator==(const PcKey&) const = default;
};

// Which shift keys are held, as the keyboard's flags have them when a scan
// code arrives.
struct ShiftState {
    bool shift = false;  // either Shift key
    bool ctrl = false;   // either Ctrl key
    bool alt = false;    // either Alt key
    bool operator==(const ShiftState&) const = default;
};

// Sees each key when it arrives, before it enters the type-ahead buffer; may run
// on another thread, with the keyboard's lock held. Returns true when it
// swallows the key; may rewrite it. It must only record (atomics) and wake the
// keyboard, never call into the rest of the program.
// A keyboard calls one of the two for each key: on_scan_code for every byte
// the PC keyboard sends (presses, releases with bit 7 set, the prefixes 0xE0
// and 0xE1) where it has them, and only then makes its pair of what passes;
// on_key with the pair where it has nothing else.
class KeyHandler {
  public:
    virtual ~KeyHandler() = default;
    virtual bool on_key(PcKey& key) = 0;
    // A handler that knows no scan codes lets every one pass.
    virtual bool on_scan_code(std::uint8_t, ShiftState) { return false; }
    // The PC's keys that act in its keyboard handler rather than type, as a
    // keyboard without scan codes names them (platform/pc/pair_bindings.h).
    enum class Event : std::uint8_t {
        pause,         // the Pause key (Ctrl+Num Lock)
        printer_echo,  // Ctrl+PrtSc
    };
    virtual void on_event(Event) {}
};

class Keyboard {
  public:
    virtual ~Keyboard() = default;

    // Whether a key waits in the type-ahead buffer; never blocks.
    virtual bool key_waiting() = 0;
    // Takes the next key from the type-ahead buffer. Only called after
    // key_waiting() said yes.
    virtual PcKey take_key() = 0;
    // Whether this is a 101/102-key keyboard (extended keys, F11, F12).
    virtual bool enhanced() = 0;
    // Drops every key typed ahead.
    virtual void discard_typeahead() = 0;
    // Returns once every key that has reached the keyboard by now is in the
    // type-ahead buffer (having passed the key handler). A terminal sends the
    // stop signal the moment it meets the interrupt character, while the keys
    // typed before it may still wait to be read: the line editor calls this
    // before it takes a recorded event. The fallback does nothing, for
    // keyboards whose keys are in the buffer as soon as they arrive.
    virtual void catch_up() {}

    // Blocks until a key waits or wake() is called (from a signal handler or
    // the key handler's thread). Returns at once if either already happened.
    // This is where the program sleeps instead of busy-waiting.
    virtual void wait_for_key_or_wake() = 0;
    // Async-signal-safe: makes a blocked (or the next) wait return.
    virtual void wake() = 0;
    // Blocks until wake() is called, whatever the type-ahead buffer holds:
    // keys go on arriving (and passing the key handler) meanwhile. Returns at
    // once if wake() already happened; may return early once more (callers
    // look again and wait again). The pause waits here, with keys typed
    // before it still in the buffer. Backends override this; the fallback
    // returns at once while a key waits.
    virtual void wait_for_wake() { wait_for_key_or_wake(); }
    // Whether no key can come any more (the terminal hung up) and none is left
    // in the type-ahead buffer. The waits above then return at once: whoever
    // waits for a key takes it as the end of its input.
    virtual bool input_ended() { return false; }

    // Installs the hook that sees every arriving key (nullptr removes it).
    virtual void set_key_handler(KeyHandler* handler) = 0;
};
