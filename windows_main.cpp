// The Windows console edition: installs the console backends and the
// calculator, and enters the run-time frame.
#include "calculator/main_sequence.h"
#include "platform/platform.h"
#include "platform/windows/windows_console.h"
#include "platform/windows/windows_display.h"
#include "platform/windows/windows_host.h"
#include "platform/windows/windows_keyboard.h"
#include "platform/windows/windows_system.h"
#include "runtime/start_program.h"

int main(int argc, char**) {
    // Static: the end road leaves through ExitProcess, from wherever it is.
    static WindowsConsole console;
    static WindowsHost host(console);
    if (argc > 1) {
        host.write_stderr("usage: torvanex\n");
        return 2;
    }
    static WindowsDisplay display(console);
    static WindowsKeyboard keyboard(console, display);
    static WindowsSystem system(console, display, keyboard);
    install_platform(&display, &keyboard, &host, &system);
    install_calculator();
    start_program();
}
