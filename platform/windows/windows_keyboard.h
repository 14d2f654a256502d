// The PC keyboard on the Windows console: the console's key records become
// the PC's scan codes (ConsoleKeys), which pass the run time's keyboard
// handler one byte at a time and then become the BIOS keyboard service's
// pairs in the type-ahead buffer (ScanCodeReader), as the browser's key
// events do. Records are read whenever the program looks for a key or waits:
// keys typed while it was busy are in the buffer at once, in their order.
// The waits block on the console's input handle (no CPU while waiting), with
// a timeout only while the display blinks.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <vector>

#include "platform/keyboard.h"
#include "platform/pc/scan_code_reader.h"
#include "platform/system.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/windows_console.h"
#include "platform/windows/windows_display.h"

class WindowsKeyboard : public Keyboard {
  public:
    WindowsKeyboard(WindowsConsole& console, WindowsDisplay& display);
    ~WindowsKeyboard() override;
    WindowsKeyboard(const WindowsKeyboard&) = delete;
    WindowsKeyboard& operator=(const WindowsKeyboard&) = delete;

    bool key_waiting() override;
    PcKey take_key() override;
    bool enhanced() override { return true; }
    void discard_typeahead() override;
    void wait_for_key_or_wake() override;
    void wake() override { woken_ = true; }
    void wait_for_wake() override;
    // The console's input is gone and nothing is left in the buffer.
    bool input_ended() override { return ended_ && !key_waiting(); }
    void set_key_handler(KeyHandler* handler) override { handler_ = handler; }

    // The console's Ctrl-Break event (on another thread): the system's own
    // stop, unless the console gives Break as a key record as well.
    void break_signalled();
    // Where that stop goes (the frame's, once it takes the checking over).
    void set_stop_handler(StopHandler on_stop) { on_stop_ = on_stop; }

  private:
    void arrive_all();
    void sleep();

    WindowsConsole& console_;
    WindowsDisplay& display_;
    ConsoleKeys keys_;
    ScanCodeReader reader_;
    KeyHandler* handler_ = nullptr;
    std::deque<PcKey> typeahead_;
    std::vector<KeyBytes> arrived_;
    bool woken_ = false;
    bool ended_ = false;
    HANDLE signal_ = nullptr;  // set by break_signalled
    std::atomic<bool> break_pending_{false};
    bool break_records_seen_ = false;
    StopHandler on_stop_ = nullptr;
};
