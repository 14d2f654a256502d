#include "platform/windows/windows_console.h"

#include <algorithm>
#include <array>

#include "platform/pc/pc_colours.h"

namespace {

HANDLE console_handle(DWORD which, DWORD& mode) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return INVALID_HANDLE_VALUE;
    return handle;
}

// The PC's 16 colours as COLORREF (0x00BBGGRR), in the attribute's order.
constexpr auto pc_colours = [] {
    std::array<COLORREF, 16> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = RGB(pc_palette[i].red, pc_palette[i].green, pc_palette[i].blue);
    return colours;
}();

// SetConsoleScreenBufferInfoEx takes the window's right and bottom edges as
// exclusive where the Get gives them inclusive: without this the window
// shrinks by a cell each way on every call.
void set_info(HANDLE output, CONSOLE_SCREEN_BUFFER_INFOEX info) {
    info.srWindow.Right += 1;
    info.srWindow.Bottom += 1;
    SetConsoleScreenBufferInfoEx(output, &info);
}

}  // namespace

WindowsConsole::WindowsConsole() {
    input_ = console_handle(STD_INPUT_HANDLE, input_mode_);
    output_ = console_handle(STD_OUTPUT_HANDLE, output_mode_);
    if (has_output()) {
        if (!GetConsoleScreenBufferInfo(output_, &buffer_) ||
            !GetConsoleCursorInfo(output_, &cursor_))
            output_ = INVALID_HANDLE_VALUE;
    }
}

int WindowsConsole::window_columns() const {
    return has_output() ? buffer_.srWindow.Right - buffer_.srWindow.Left + 1 : 0;
}

int WindowsConsole::window_rows() const {
    return has_output() ? buffer_.srWindow.Bottom - buffer_.srWindow.Top + 1 : 0;
}

COORD WindowsConsole::window_origin() const {
    return {buffer_.srWindow.Left, buffer_.srWindow.Top};
}

void WindowsConsole::take_input() {
    if (!has_input() || input_taken_.exchange(true))
        return;
    // Extended flags: quick edit (the mouse selecting text stops the program's
    // output) is off with everything else.
    SetConsoleMode(input_, ENABLE_EXTENDED_FLAGS);
}

void WindowsConsole::take_output() {
    if (!has_output() || output_taken_.exchange(true))
        return;
    // The cells are written as cells: no wrap at the window's edge.
    SetConsoleMode(output_, output_mode_ & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
}

void WindowsConsole::load_pc_palette() {
    if (!has_output() || palette_taken_.load())
        return;
    palette_.cbSize = sizeof palette_;
    if (!GetConsoleScreenBufferInfoEx(output_, &palette_))
        return;
    palette_found_ = true;
    CONSOLE_SCREEN_BUFFER_INFOEX pc = palette_;
    std::copy(std::begin(pc_colours), std::end(pc_colours), pc.ColorTable);
    palette_taken_.store(true);
    set_info(output_, pc);
}

void WindowsConsole::give_back() {
    // The control-handler thread and the end road may both get here.
    if (giving_back_.test_and_set())
        return;
    if (input_taken_.exchange(false))
        SetConsoleMode(input_, input_mode_);
    if (palette_taken_.exchange(false) && palette_found_) {
        CONSOLE_SCREEN_BUFFER_INFOEX now{};
        now.cbSize = sizeof now;
        // The palette as found, in the window and buffer as they are now.
        if (GetConsoleScreenBufferInfoEx(output_, &now)) {
            std::copy(std::begin(palette_.ColorTable), std::end(palette_.ColorTable),
                      now.ColorTable);
            now.wAttributes = buffer_.wAttributes;
            set_info(output_, now);
        }
    }
    if (output_taken_.exchange(false)) {
        SetConsoleTextAttribute(output_, buffer_.wAttributes);
        SetConsoleCursorInfo(output_, &cursor_);
        CONSOLE_SCREEN_BUFFER_INFO now{};
        const int row = end_row_.load();
        if (row >= 0 && GetConsoleScreenBufferInfo(output_, &now)) {
            const SHORT last = static_cast<SHORT>(now.dwSize.Y - 1);
            SetConsoleCursorPosition(output_, {0, std::min(static_cast<SHORT>(row), last)});
        }
        SetConsoleMode(output_, output_mode_);
    }
    giving_back_.clear();
}
