// The Windows console edition: installs the console backends and the
// calculator, and enters the run-time frame.
#include <optional>
#include <string>

#include "calculator/main_sequence.h"
#include "platform/platform.h"
#include "platform/windows/windows_console.h"
#include "platform/windows/windows_display.h"
#include "platform/windows/windows_host.h"
#include "platform/windows/windows_keyboard.h"
#include "platform/windows/windows_startup.h"
#include "runtime/start_program.h"
#include "runtime/startup_system.h"

int main(int argc, char**) {
    // Static: the end road leaves through ExitProcess, from wherever it is.
    static WindowsConsole console;
    static WindowsHost host(console);
    if (argc > 1) {
        host.write_stderr("usage: torvanex\n");
        return 2;
    }
    static WindowsDisplay display(console);
    static ConsoleKeyEvents events(console, display);
    static WindowsKeyboard keyboard(events);
    install_platform(&display, &keyboard, &host);

    StartupSystem& system = startup_system();
    system = windows_startup_system(console, events);
    system.console_unusable = []() -> std::optional<std::string> {
        std::string reason;
        if (display.usable(reason))
            return std::nullopt;
        return reason;
    };
    install_calculator();
    start_program();
}
