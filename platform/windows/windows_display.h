// The PC colour text display on the Windows console.
//
// The console draws into cells in memory; present() brings the console's
// screen buffer up to date from them, a row at a time and only the rows that
// changed, as cells (the glyph in UTF-16 and the attribute), at the window's
// top-left corner as found. How the PC display maps onto the console:
// - Geometry as on a terminal: 80 columns in a window of at least 80, 40 in
//   one of 40 to 79; 25 rows, or 43 or 50 where the window has exactly that
//   many; a window of 24 rows does not show row 25. Fewer than 40 columns or
//   24 rows cannot hold it: usable() says so, and why.
// - Colours: the attribute byte's colour bits are the console's own; the
//   console's palette is set to the PC's 16 colours (load_palette) and put
//   back at the end. Bit 7 is blink, which the console does not have (it
//   would show a bright background): the display blinks those cells itself,
//   their foreground drawn in the background's colour in the off phase,
//   redrawn from a timer only while such a cell is shown.
// - Cursor: its shape as the share of the cell it fills (the console blinks
//   it on its own), shown and hidden as the console sets it.
// - The end: release() sends the last update and gives the console back
//   (WindowsConsole::give_back), the cursor at the start of the row below
//   the last text shown.
// Without an output console the display is its cells alone.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/memory/memory_display.h"
#include "platform/windows/windows_console.h"

class WindowsDisplay : public MemoryDisplay {
  public:
    explicit WindowsDisplay(WindowsConsole& console);

    bool usable(std::string& reason) const;

    // There are no modes to switch: blanks the display, the cursor homed.
    void set_mode(DisplayMode mode) override;
    void load_palette() override;
    void beep() override;
    void present() override;
    void release() override;

    // How long the keyboard's wait may sleep before the next blink phase:
    // INFINITE while nothing blinks.
    DWORD blink_timeout() const;
    // A wait timed out: the next phase, drawn.
    void blink_tick();

  private:
    CHAR_INFO shown_cell(Cell cell) const;

    WindowsConsole& console_;
    int window_columns_;
    int window_rows_;
    std::string unusable_;
    std::vector<CHAR_INFO> shown_;  // what the console holds, row by row
    bool drawn_once_ = false;
    bool blink_off_ = false;  // the blinking cells' foreground is hidden
    bool blinking_ = false;   // a blinking cell is on the screen
    ULONGLONG next_blink_ = 0;
    CursorState shown_cursor_{};
    bool cursor_shown_once_ = false;
};
