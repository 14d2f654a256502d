/*
 * Ties the signal hooks to the terminal, and lets the display judge whether the console is usable
 * and the keyboard and terminal release it at the end.
 */
#include "platform/posix/posix_system.h"

#include "platform/platform.h"
#include "platform/posix/posix_display.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_terminal.h"

namespace {

// What the signal handlers do to the terminal: all async-signal-safe.
const TerminalSignalHooks terminal_hooks{
    [] {
        // Looked up at each signal: a lambda must capture nothing to become a plain function
        // pointer.
        if (PosixTerminal* terminal = posix_terminal())
            terminal->give_back();
    },
    [] {
        // Set before the wake, so that the woken key wait finds it.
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

PosixSystem::PosixSystem(PosixTerminal& terminal, PosixDisplay& display, PosixKeyboard& keyboard)
    : hooks_(terminal_hooks), terminal_(&terminal), display_(&display), keyboard_(&keyboard) {}

// Empty means usable, as it also is without a display.
std::optional<std::string> PosixSystem::console_unusable() {
    std::string reason;
    if (display_ == nullptr || display_->usable(reason))
        return std::nullopt;
    return reason;
}

void PosixSystem::give_back_console() {
    if (keyboard_ != nullptr)
        keyboard_->stop();
    // Harmless after a signal has given the terminal back: the second call finds it no longer
    // taken.
    if (terminal_ != nullptr)
        terminal_->give_back();
    else if (hooks_.give_back)
        hooks_.give_back();
}
