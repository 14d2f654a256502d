// What start-up changes in a POSIX system: the signals (posix_signals.h) and
// the terminal, each put back as found.
#pragma once

#include "platform/posix/posix_signals.h"
#include "platform/system.h"

class PosixDisplay;
class PosixKeyboard;
class PosixTerminal;

class PosixSystem : public System {
  public:
    // The terminal edition's: the signal handlers give the terminal back
    // (and tell the display of a continue or a resize); the display says
    // whether it can be used; on the end road the keyboard's reader stops
    // before the terminal goes back, so that it takes no key meant for the
    // shell. `terminal` must be the one set_posix_terminal installed.
    PosixSystem(PosixTerminal& terminal, PosixDisplay& display, PosixKeyboard& keyboard);
    // The signals alone, with the given hooks, and no terminal of its own
    // (the tests).
    explicit PosixSystem(TerminalSignalHooks hooks) : hooks_(hooks) {}

    void guard_ways_out() override { guard_signals(hooks_); }
    void unguard_ways_out() override { unguard_signals(); }
    void install_early_fault_handler(FaultHandler on_fault) override {
        install_early_division_handler(on_fault);
    }
    void remove_early_fault_handler() override { remove_early_division_handler(); }
    void install_fault_handlers(FaultHandler on_fault) override {
        ::install_fault_handlers(on_fault);
    }
    void remove_fault_handlers() override { ::remove_fault_handlers(); }
    std::optional<std::string> console_unusable() override;
    void give_back_console() override;
    bool take_over_break_checking(StopHandler on_stop) override {
        return ::take_over_break_checking(on_stop);
    }
    void restore_break_checking() override { ::restore_break_checking(); }

  private:
    TerminalSignalHooks hooks_;
    PosixTerminal* terminal_ = nullptr;
    PosixDisplay* display_ = nullptr;
    PosixKeyboard* keyboard_ = nullptr;
};
