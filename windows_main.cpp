// The Windows console edition: installs the console backends and the
// calculator, and enters the run-time frame.
#include <cstddef>

#include "calculator/main_sequence.h"
#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/windows/console_help.h"
#include "platform/windows/windows_console.h"
#include "platform/windows/windows_display.h"
#include "platform/windows/windows_host.h"
#include "platform/windows/windows_keyboard.h"
#include "platform/windows/windows_system.h"
#include "runtime/start_program.h"

int main(int argc, char** argv) {
    // Static: the end road leaves through ExitProcess, from wherever it is.
    // Neither changes anything of the console.
    static WindowsConsole console;
    static WindowsHost host(console);
    // --help, --version and wrong arguments: answered before anything
    // touches the console or standard input.
    const char* const* arguments = argc > 0 ? argv + 1 : argv;
    const std::size_t argument_count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
    const CommandLineAnswer answer = answer_command_line({arguments, argument_count}, console_help);
    if (!answer.run)
        return deliver(answer, host);

    static WindowsDisplay display(console);
    static WindowsKeyboard keyboard(console, display);
    static WindowsSystem system(console, display, keyboard);
    install_platform(&display, &keyboard, &host, &system);
    install_calculator();
    start_program();
}
