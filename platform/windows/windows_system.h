// What start-up changes on Windows, each with its put-back:
// - the guard of the ways out: a console control handler (Ctrl-C is only a
//   key; Ctrl-Break is the system's stop; closing the window, logging off or
//   shutting down gives the console back before the system ends the
//   process, as a hang-up does on a terminal) and a last-chance exception
//   filter that gives the console back before a crash ends the process;
// - the x87 unit's control word as the arithmetic needs it (extended
//   precision, rounding to nearest, every exception masked), whatever the C
//   run-time left there, and the one found put back at the end;
// - vectored exception handlers: a division fault before the run time's
//   handlers is fatal, and afterwards the division fault, the overflow trap
//   and the trapped floating-point exceptions go to the frame;
// - the console's own Break checking, its processed input, which the
//   keyboard takes off with the rest of the console's modes.
#pragma once

#include "platform/system.h"
#include "platform/windows/windows_console.h"
#include "platform/windows/windows_display.h"
#include "platform/windows/windows_keyboard.h"

// The control word start-up sets (and the arithmetic checks for).
inline constexpr unsigned short x87_control_word = 0x037F;

class WindowsSystem : public System {
  public:
    WindowsSystem(WindowsConsole& console, WindowsDisplay& display, WindowsKeyboard& keyboard);

    void guard_ways_out() override;
    void unguard_ways_out() override;
    void install_early_fault_handler(FaultHandler on_fault) override;
    void remove_early_fault_handler() override;
    FloatingPoint start_floating_point(bool software_asked) override;
    void stop_floating_point() override;
    void install_fault_handlers(FaultHandler on_fault) override;
    void remove_fault_handlers() override;
    std::optional<std::string> console_unusable() override;
    void give_back_console() override;
    bool take_over_break_checking(StopHandler on_stop) override;
    void restore_break_checking() override;

  private:
    WindowsConsole& console_;
    WindowsDisplay& display_;
    WindowsKeyboard& keyboard_;
    unsigned short control_word_found_ = 0;
    void* early_handler_ = nullptr;
    void* fault_handler_ = nullptr;
};
