// Console key records as the PC keyboard's scan codes: the record's virtual
// scan code, enhanced-key flag and press or release become the bytes the PC
// keyboard sends for the key (0xE0 before the grey keys, the Pause key's
// 0xE1 sequence, Ctrl+Pause as Break), and the character it types in the PC
// character set. The control-key state each record carries keeps the shift
// keys the PC keyboard knows in step with the console's, so that a key held
// before the program started (or while the window had no focus) counts.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/pc_keys.h"

// The bytes the PC keyboard sends for one record, and the character the
// press types (no_character, foreign_character or a code page 437 byte).
struct KeyBytes {
    std::array<std::uint8_t, 8> codes{};
    std::uint8_t count = 0;
    int character = no_character;
};

class ConsoleKeys {
  public:
    // Appends the events of one key record (none for keys the PC lacks).
    void translate(const KEY_EVENT_RECORD& record, std::vector<KeyBytes>& events);

  private:
    void follow_control_state(DWORD state, std::vector<KeyBytes>& events);
    // The PC keyboard's shift keys as this has told it.
    bool left_ctrl_ = false, right_ctrl_ = false;
    bool left_alt_ = false, right_alt_ = false;
    bool shift_ = false;
};
