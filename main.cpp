// Installs the POSIX backend and enters the run-time frame.
//
// Until the terminal keyboard lands, the program reads no keys: enough for
// runs with standard input redirected.
#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_host.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_display.h"
#include "runtime/signals.h"
#include "runtime/start_program.h"
#include "runtime/startup_system.h"

namespace {

class NoKeyboard : public Keyboard {
public:
    bool key_waiting() override { return false; }
    PcKey take_key() override { return {}; }
    bool enhanced() override { return true; }
    void discard_typeahead() override {}
    void wait_for_key_or_wake() override {}
    void wake() override {}
    void set_key_handler(KeyHandler*) override {}
};

// What the signal handlers do to the terminal: all async-signal-safe.
const TerminalSignalHooks terminal_hooks{
    [] {
        if (PosixTerminal* terminal = posix_terminal())
            terminal->give_back();
    },
    [] {
        if (PosixTerminal* terminal = posix_terminal())
            terminal->continued = true;
        if (Keyboard* keyboard = platform().keyboard)
            keyboard->wake();
    },
    [] {
        if (PosixTerminal* terminal = posix_terminal())
            terminal->resized = true;
        if (Keyboard* keyboard = platform().keyboard)
            keyboard->wake();
    },
};

}  // namespace

int main() {
    // Static: the end road leaves through _exit, from wherever it is.
    static PosixTerminal terminal;
    set_posix_terminal(&terminal);
    static PosixDisplay display(terminal);
    static NoKeyboard keyboard;
    static PosixHost host;
    install_platform(&display, &keyboard, &host);

    StartupSystem& system = startup_system();
    system = posix_startup_system(terminal_hooks);
    system.console_unusable = []() -> std::optional<std::string> {
        std::string reason;
        if (display.usable(reason))
            return std::nullopt;
        return reason;
    };
    start_program();
}
