// The PC keyboard as the browser can give it: every press and release as the
// PC's scan codes, which pass the key handler one byte at a time and then,
// unless it swallows them, become the BIOS keyboard service's pairs in the
// type-ahead buffer, with the keyboard's own shift flags.
//
// Events come from a source (the page's queue) and arrive when the program
// looks for a key or waits: they are keys pressed while it was busy or
// asleep, in their order, so a burst (a paste, keys typed before the start)
// is in the buffer at once, as on the PC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/keyboard.h"
#include "platform/pc/pc_keys.h"
#include "platform/pc/scan_code_reader.h"

// One key event: the bytes the PC keyboard sends for it, and, where the
// press types a character, that character in the PC character set.
struct ScanEvent {
    static constexpr int no_character = ::no_character;  // the key types no character of its own
    static constexpr int foreign = foreign_character;    // a character the PC character set lacks
    static constexpr int silent = silent_character;      // a key that types nothing itself

    std::array<std::uint8_t, 8> codes{};
    std::uint8_t count = 0;
    int character = no_character;
};

class ScanEventSource {
  public:
    virtual ~ScanEventSource() = default;
    // Takes the oldest event that has come; false when none has.
    virtual bool next(ScanEvent& event) = 0;
    virtual bool any() = 0;
    // Sleeps until an event comes (the pause's sleep when paused is set).
    virtual void sleep(bool paused) = 0;
};

class PcKeyboard : public Keyboard {
  public:
    explicit PcKeyboard(ScanEventSource& source) : source_(source) {}

    bool key_waiting() override;
    PcKey take_key() override;
    bool enhanced() override { return true; }
    void discard_typeahead() override;
    void wait_for_key_or_wake() override;
    void wake() override { woken_ = true; }
    void wait_for_wake() override;
    void set_key_handler(KeyHandler* handler) override { handler_ = handler; }

    ShiftState shift_state() const { return reader_.shift_state(); }

  private:
    void arrive_all();
    void arrive(const ScanEvent& event);

    ScanEventSource& source_;
    KeyHandler* handler_ = nullptr;
    std::deque<PcKey> typeahead_;
    bool woken_ = false;
    ScanCodeReader reader_;
};
