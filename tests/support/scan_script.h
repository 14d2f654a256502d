// Scan codes for the PC keyboard backend, laid out by a test: a batch
// "comes" (is there for the program to find) each time the program sleeps,
// so each batch is what happened while it slept; those given with
// arrived_now() are there already.
#pragma once

#include <deque>
#include <initializer_list>
#include <vector>

#include "platform/web/pc_keyboard.h"

class ScanScript : public ScanEventSource {
  public:
    // One event: the codes of one key (or a key's part), with its character.
    static ScanEvent event(std::initializer_list<std::uint8_t> codes,
                           int character = ScanEvent::no_character);

    void arrived_now(std::vector<ScanEvent> batch);
    void after_sleep(std::vector<ScanEvent> batch);

    bool next(ScanEvent& event) override;
    bool any() override { return !arrived_.empty(); }
    // Lets the next batch come; the program waits for one the script does not hold.
    void sleep(bool paused) override;

    int sleeps = 0;
    std::size_t batches_left() const { return script_.size(); }

  private:
    std::deque<ScanEvent> arrived_;
    std::deque<std::vector<ScanEvent>> script_;
};

// The keys as the PC keyboard sends them.
namespace pc_keys {
inline ScanEvent press(std::uint8_t code, int character = ScanEvent::no_character) {
    return ScanScript::event({code}, character);
}
inline ScanEvent release(std::uint8_t code) {
    return ScanScript::event({static_cast<std::uint8_t>(code | 0x80)});
}
inline const ScanEvent ctrl_down = press(0x1D);
inline const ScanEvent ctrl_up = release(0x1D);
inline const ScanEvent pause_key = ScanScript::event({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
inline const ScanEvent break_key = ScanScript::event({0xE0, 0x46, 0xE0, 0xC6});
}  // namespace pc_keys
