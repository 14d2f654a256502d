// The console the Windows edition runs on: its input and output handles when
// standard input and output are the console, and everything the program
// changes there (the input and output modes, the cursor, the colours, the
// palette), recorded as found so that every way out puts it back.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

class WindowsConsole {
  public:
    // Looks at the standard handles; changes nothing.
    WindowsConsole();
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    // The console's handles, or INVALID_HANDLE_VALUE where standard input or
    // output is not the console (a file, a pipe, nothing).
    HANDLE input() const { return input_; }
    HANDLE output() const { return output_; }
    bool has_input() const { return input_ != INVALID_HANDLE_VALUE; }
    bool has_output() const { return output_ != INVALID_HANDLE_VALUE; }

    // The window's size as found, in cells (0 without an output console).
    int window_columns() const;
    int window_rows() const;
    // The buffer coordinates of the window's top-left cell as found.
    COORD window_origin() const;
    // The console's own handling of Ctrl-C was on as found.
    bool processed_input_found() const { return (input_mode_ & ENABLE_PROCESSED_INPUT) != 0; }

    // Takes the input as keys: no line editing or echo, Ctrl-C as its
    // character code, no selection with the mouse. Once; idempotent.
    void take_input();
    // Takes the output: the cursor and colours are the program's from now on.
    void take_output();
    // Sets the 16 colours to the PC's where the console lets its palette be
    // set; recorded for the put-back.
    void load_pc_palette();
    // Where the cursor goes at the end (a buffer row), given by the display.
    void set_end_cursor_row(int buffer_row) { end_row_.store(buffer_row); }

    // Puts back everything taken, as found; safe to call more than once and
    // from the console's control-handler thread.
    void give_back();

  private:
    HANDLE input_ = INVALID_HANDLE_VALUE;
    HANDLE output_ = INVALID_HANDLE_VALUE;
    DWORD input_mode_ = 0;
    DWORD output_mode_ = 0;
    CONSOLE_SCREEN_BUFFER_INFO buffer_{};
    CONSOLE_CURSOR_INFO cursor_{};
    CONSOLE_SCREEN_BUFFER_INFOEX palette_{};
    bool palette_found_ = false;
    std::atomic<bool> input_taken_{false};
    std::atomic<bool> output_taken_{false};
    std::atomic<bool> palette_taken_{false};
    std::atomic<int> end_row_{-1};
    std::atomic_flag giving_back_ = ATOMIC_FLAG_INIT;
};
