// The PC keyboard on the Windows console: the console's key records as the
// PC's scan codes (ConsoleKeys), through the PC keyboard the browser edition
// has too, so that the run time's keyboard handler sees every press and
// release. The waits block on the console's input handle (no CPU while
// waiting), with a timeout only while the display blinks.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>

#include "platform/web/pc_keyboard.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/windows_console.h"
#include "platform/windows/windows_display.h"

class ConsoleKeyEvents : public ScanEventSource {
  public:
    ConsoleKeyEvents(WindowsConsole& console, WindowsDisplay& display);
    ~ConsoleKeyEvents() override;
    ConsoleKeyEvents(const ConsoleKeyEvents&) = delete;
    ConsoleKeyEvents& operator=(const ConsoleKeyEvents&) = delete;

    bool next(ScanEvent& event) override;
    bool any() override;
    void sleep(bool paused) override;

    // The console's Ctrl-Break event (another thread): a Break, unless its key
    // record is there as well.
    void break_signalled();
    // No key can come any more: the console's input is gone.
    bool ended() const { return ended_; }

  private:
    void read_records();

    WindowsConsole& console_;
    WindowsDisplay& display_;
    ConsoleKeys keys_;
    std::deque<ScanEvent> events_;
    HANDLE signal_ = nullptr;  // set by break_signalled
    std::atomic<bool> break_pending_{false};
    bool break_records_seen_ = false;  // the console sends Break as a key record
    bool ended_ = false;
};

class WindowsKeyboard : public PcKeyboard {
  public:
    explicit WindowsKeyboard(ConsoleKeyEvents& events) : PcKeyboard(events), events_(events) {}
    bool input_ended() override { return events_.ended() && !key_waiting(); }

  private:
    ConsoleKeyEvents& events_;
};
