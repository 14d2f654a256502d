// The PC colour text display as the console sees it: a grid of cells, each a
// character byte of the PC character set and an attribute byte, with one
// cursor. Rows and columns are 1-based. Wrap, window, label row and fit test
// live in the console; this interface only moves cells.
#pragma once

#include <cstddef>
#include <cstdint>

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

// The cursor's scan lines within a character cell, as the PC BIOS gives them.
struct CursorShape {
    std::uint8_t start_line = 6;
    std::uint8_t end_line = 7;
    bool operator==(const CursorShape&) const = default;
};

inline constexpr CursorShape overwrite_cursor{7, 7};  // underline
inline constexpr CursorShape insert_cursor{4, 7};     // lower half block

struct DisplayMode {
    bool text = true;
    int columns = 80;
    int rows = 25;
    bool operator==(const DisplayMode&) const = default;
};

struct CursorState {
    int row = 1;
    int column = 1;
    CursorShape shape{};
    bool shape_valid = true;  // false when the device had no usable shape at start
    bool visible = true;
};

class Display {
  public:
    virtual ~Display() = default;

    // The device's mode and geometry as it is now.
    virtual DisplayMode mode() = 0;
    // Switches the device into a text mode; this blanks it.
    virtual void set_mode(DisplayMode mode) = 0;

    // The cursor as the device has it now (position, shape, visibility).
    virtual CursorState cursor() = 0;
    virtual void place_cursor(int row, int column) = 0;
    virtual void show_cursor(CursorShape shape) = 0;
    virtual void hide_cursor() = 0;

    // Writes count cells of one row from (row, column) on, all in one attribute.
    // The run never crosses the row's end.
    virtual void write_cells(int row, int column, const std::uint8_t* characters, std::size_t count,
                             std::uint8_t attribute) = 0;
    // Moves the rows top + 1 .. bottom of the columns left .. right up by one;
    // row bottom becomes blanks in the attribute.
    virtual void scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute) = 0;
    // Blanks the rectangle with the attribute.
    virtual void fill(int top, int left, int bottom, int right, std::uint8_t attribute) = 0;

    virtual void load_palette() = 0;
    virtual void beep() = 0;

    // Brings the real device up to date with the cells. Called whenever the
    // program waits (for a key, before a sleep) and when it ends; a no-op where
    // the cells are the device.
    virtual void present() = 0;

    // Gives the device back as it was found (modes, colours, cursor), keeping
    // its contents. Called once on every way out; safe to call more than once.
    virtual void release() = 0;

    // The cell the display holds now (for tests, and for repaints).
    virtual Cell cell(int row, int column) = 0;
};
