// Console key records as the PC keyboard's scan codes: the record's virtual
// scan code, enhanced-key flag and press or release become the bytes the PC
// keyboard sends for the key (0xE0 before the grey keys, the Pause key's
// 0xE1 sequence, Ctrl+Pause as Break), and the character it types in the PC
// character set. The control-key state each record carries keeps the shift
// keys the PC keyboard knows in step with the console's, so that a key held
// before the program started (or while the window had no focus) counts.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/web/pc_keyboard.h"

class ConsoleKeys {
  public:
    // Appends the events of one key record (none for keys the PC lacks).
    void translate(const KEY_EVENT_RECORD& record, std::vector<ScanEvent>& events);

  private:
    void follow_control_state(DWORD state, std::vector<ScanEvent>& events);
    // The PC keyboard's shift keys as this has told it.
    bool left_ctrl_ = false, right_ctrl_ = false;
    bool left_alt_ = false, right_alt_ = false;
    bool shift_ = false;
};
