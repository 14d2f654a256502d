// A real terminal emulator (libvterm) to feed the terminal display's bytes
// into, and to read its cells back as the PC display would hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;
struct VTermState;

// One cell as the emulator shows it.
struct EmulatedCell {
    char32_t character = ' ';  // an erased cell reads as a blank
    int foreground = -1;       // ANSI index 0..15, or -1 for the terminal's default
    int background = -1;
    std::uint32_t foreground_rgb = 0;  // with 24-bit colours, 0xRRGGBB
    std::uint32_t background_rgb = 0;
    bool rgb = false;  // the colours came as 24-bit values
    bool blink = false;
};

class TerminalEmulator {
  public:
    TerminalEmulator(int columns, int rows);
    ~TerminalEmulator();
    TerminalEmulator(const TerminalEmulator&) = delete;
    TerminalEmulator& operator=(const TerminalEmulator&) = delete;

    void feed(std::string_view bytes);
    void resize(int columns, int rows);  // as a window resize does, contents kept where they fit
    EmulatedCell cell(int row, int column) const;  // 1-based
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const { return cursor_visible_; }
    int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*, 0 before any
    int bells() const { return bells_; }
    int lines_scrolled_off() const { return pushed_lines_; }  // into the scroll-back

    // Callbacks of the screen layer.
    bool cursor_visible_ = true;
    int cursor_shape_ = 0;
    int bells_ = 0;
    int pushed_lines_ = 0;

  private:
    VTerm* vt_;
    VTermScreen* screen_;
    VTermState* state_;
};
