// Installs the POSIX backend and enters the run-time frame.
//
// Until the terminal display and keyboard land, the program runs on a display
// that only keeps its cells and a keyboard with no keys: enough for runs with
// both standard streams redirected, where the display is headless anyway.
#include <vector>

#include "platform/platform.h"
#include "platform/posix/posix_host.h"
#include "platform/posix/terminal.h"
#include "runtime/signals.h"
#include "runtime/start_program.h"
#include "runtime/startup_system.h"

namespace {

class CellsOnlyDisplay : public Display {
public:
    DisplayMode mode() override { return mode_; }
    void set_mode(DisplayMode mode) override {
        mode_ = mode;
        cells_.assign(static_cast<std::size_t>(mode.columns * mode.rows), Cell{});
    }
    CursorState cursor() override { return cursor_; }
    void place_cursor(int row, int column) override {
        cursor_.row = row;
        cursor_.column = column;
    }
    void show_cursor(CursorShape shape) override {
        cursor_.shape = shape;
        cursor_.visible = true;
    }
    void hide_cursor() override { cursor_.visible = false; }
    void write_cells(int row, int column, const std::uint8_t* characters, std::size_t count,
                     std::uint8_t attribute) override {
        for (std::size_t i = 0; i < count; ++i)
            at(row, column + static_cast<int>(i)) = Cell{characters[i], attribute};
    }
    void scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute) override {
        for (int r = top; r < bottom; ++r)
            for (int c = left; c <= right; ++c)
                at(r, c) = at(r + 1, c);
        for (int c = left; c <= right; ++c)
            at(bottom, c) = Cell{' ', attribute};
    }
    void fill(int top, int left, int bottom, int right, std::uint8_t attribute) override {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                at(r, c) = Cell{' ', attribute};
    }
    void load_palette() override {}
    void beep() override {}
    void present() override {}
    void release() override {}
    Cell cell(int row, int column) override { return at(row, column); }

private:
    Cell& at(int row, int column) {
        return cells_[static_cast<std::size_t>((row - 1) * mode_.columns + (column - 1))];
    }
    DisplayMode mode_{};
    std::vector<Cell> cells_ = std::vector<Cell>(80 * 25);
    CursorState cursor_{};
};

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
    static CellsOnlyDisplay display;
    static NoKeyboard keyboard;
    static PosixHost host;
    install_platform(&display, &keyboard, &host);
    startup_system() = posix_startup_system(terminal_hooks);
    start_program();
}
