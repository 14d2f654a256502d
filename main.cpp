// Installs the POSIX backend and the calculator, and enters the run-time frame.
#include <chrono>
#include <cstddef>

#include "calculator/main_sequence.h"
#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/posix/posix_display.h"
#include "platform/posix/posix_host.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_system.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/terminal_help.h"
#include "runtime/start_program.h"

int main(int argc, char** argv) {
    // Before anything opens a descriptor, the wake pipes included.
    const ClosedDescriptors closed = reopen_closed_standard_descriptors();

    // --help, --version and wrong arguments: answered before anything touches
    // the terminal or standard input.
    const char* const* arguments = argc > 0 ? argv + 1 : argv;
    const std::size_t argument_count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
    const CommandLineAnswer answer =
        answer_command_line({arguments, argument_count}, terminal_help);
    if (!answer.run) {
        // Through a host that takes standard output as it is now: a closed one
        // was reopened on /dev/null, which takes the text.
        PosixHost host;
        return deliver(answer, host);
    }

    // Static: the end road leaves through _exit, from wherever it is.
    static PosixTerminal terminal;
    set_posix_terminal(&terminal);
    static PosixDisplay display(terminal);
    static PosixKeyboard keyboard(terminal);
    static PosixHost host(closed);
    add_keyboard_modes(display);
    // The start-up queries wait for the terminal's answers at most this long.
    display.set_terminal_query(
        [] { return keyboard.query_terminal(std::chrono::milliseconds{500}); });
    keyboard.set_beep([] { display.beep(); });
    // The signals, the terminal's modes and its give-back.
    static PosixSystem system(terminal, display, keyboard);
    install_platform(&display, &keyboard, &host, &system);
    install_calculator();
    start_program();
}
