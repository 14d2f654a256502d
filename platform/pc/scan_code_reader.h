// The keyboard's own work between the bytes a PC keyboard sends and the pairs
// in its type-ahead buffer: the prefixes, the shift flags, the key handler's
// look at each byte, then the BIOS pair of what passes. A backend that has
// the PC's scan codes (the browser's key events, the Windows console's key
// records) feeds them here one byte at a time, in the order they came.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

class ScanCodeReader {
  public:
    // One byte the keyboard sent, with the character its key press types
    // (no_character, foreign_character, silent_character or a code page 437
    // byte: pc_keys.h). The handler, if any, sees it first, with the shift
    // flags as this byte leaves them; returns the pair for the buffer, if
    // any.
    std::optional<PcKey> read(std::uint8_t code, int character, KeyHandler* handler);
    // Whether a press of a foreign character was refused since the last look:
    // the backend answers it with the beep, as the PC answers a key it
    // cannot take.
    bool take_refusal();

    ShiftState shift_state() const;

  private:
    void follow_shift_keys(std::uint8_t code, std::uint8_t prefix);
    bool follow_alt_number(std::uint8_t code, bool extended);

    std::uint8_t prefix_ = 0;  // 0xE0 or 0xE1 when the last byte was one
    // The shift keys held, left and right apart, as the keyboard has them.
    bool left_ctrl_ = false, right_ctrl_ = false;
    bool left_alt_ = false, right_alt_ = false;
    bool left_shift_ = false, right_shift_ = false;
    // The code typed on the keypad's digits while Alt is held; -1 when Alt is up.
    int alt_number_ = -1;
    bool refused_ = false;
};
