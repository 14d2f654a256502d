/*
 * Models a text screen as one vector of cells, addressed by row and column counted from 1. Drawing
 * calls go through at(), which turns a position into a vector index and throws std::out_of_range
 * outside the current mode. The cursor is separate state: writing, scrolling and filling leave it
 * where it is. Tests read the result back through cell(), row_text() or dump().
 */
#include "platform/memory/memory_display.h"

#include <cstdio>
#include <stdexcept>

MemoryDisplay::MemoryDisplay(int columns, int rows)
    : mode_{true, columns, rows}, cells_(static_cast<std::size_t>(columns * rows)) {}

// A new mode replaces every cell and sends the cursor to row 1, column 1, but keeps its shape and
// visibility.
void MemoryDisplay::set_mode(DisplayMode mode) {
    ++mode_sets;
    mode_ = mode;
    cells_.assign(static_cast<std::size_t>(mode.columns * mode.rows), Cell{});
    cursor_.row = 1;
    cursor_.column = 1;
}

// Resizes and resets the cells so that they match the new dimensions used by at(), but leaves the
// cursor and mode_sets alone.
void MemoryDisplay::set_device_mode(DisplayMode mode) {
    mode_ = mode;
    cells_.assign(static_cast<std::size_t>(mode.columns * mode.rows), Cell{});
}

Cell& MemoryDisplay::at(int row, int column) {
    if (row < 1 || row > mode_.rows || column < 1 || column > mode_.columns)
        throw std::out_of_range("cell outside the display: row " + std::to_string(row) +
                                ", column " + std::to_string(column));
    // Rows lie one after another: with 80 columns, row 2, column 1 is index 80, and row 25, column
    // 80 is index 1999.
    return cells_[static_cast<std::size_t>((row - 1) * mode_.columns + (column - 1))];
}

Cell MemoryDisplay::cell(int row, int column) { return at(row, column); }

void MemoryDisplay::place_cursor(int row, int column) {
    cursor_.row = row;
    cursor_.column = column;
}

void MemoryDisplay::show_cursor(CursorShape shape) {
    cursor_.shape = shape;
    cursor_.shape_valid = true;
    cursor_.visible = true;
}

void MemoryDisplay::hide_cursor() { cursor_.visible = false; }

void MemoryDisplay::write_cells(int row, int column, const std::uint8_t* characters,
                                std::size_t count, std::uint8_t attribute) {
    ++write_calls;
    // Checked before the loop so that a run that is too long writes nothing: column 79 with 3
    // cells would end at 81 and throws on 80 columns.
    if (column + static_cast<int>(count) - 1 > mode_.columns)
        throw std::out_of_range("a run of cells crosses the row's end");
    for (std::size_t i = 0; i < count; ++i)
        at(row, column + static_cast<int>(i)) = Cell{characters[i], attribute};
}

void MemoryDisplay::scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute) {
    // Working downwards reads each row before it is overwritten. With top equal to bottom nothing
    // is copied and the row is only blanked.
    for (int r = top; r < bottom; ++r)
        for (int c = left; c <= right; ++c)
            at(r, c) = at(r + 1, c);
    for (int c = left; c <= right; ++c)
        at(bottom, c) = Cell{' ', attribute};
}

void MemoryDisplay::fill(int top, int left, int bottom, int right, std::uint8_t attribute) {
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            at(r, c) = Cell{' ', attribute};
}

// The row must be within 1 to mode_.rows, since the index is computed here without at().
std::string MemoryDisplay::row_text(int row) const {
    std::string text;
    for (int c = 1; c <= mode_.columns; ++c)
        text += static_cast<char>(
            cells_[static_cast<std::size_t>((row - 1) * mode_.columns + (c - 1))].character);
    return text;
}

std::string MemoryDisplay::dump() const {
    std::string out;
    char line[48];
    for (int r = 1; r <= mode_.rows; ++r) {
        std::snprintf(line, sizeof line, "%2d|", r);
        out += line;
        for (int c = 1; c <= mode_.columns; ++c) {
            std::uint8_t ch =
                cells_[static_cast<std::size_t>((r - 1) * mode_.columns + (c - 1))].character;
            out += (ch >= 32 && ch < 127) ? static_cast<char>(ch) : '?';
        }
        out += "|\n";
    }
    out += "attributes (hex, per row; '.' = 07):\n";
    for (int r = 1; r <= mode_.rows; ++r) {
        std::snprintf(line, sizeof line, "%2d|", r);
        out += line;
        for (int c = 1; c <= mode_.columns; ++c) {
            // Each attribute takes two characters, so an attribute row is twice as wide as its
            // character row.
            std::uint8_t a =
                cells_[static_cast<std::size_t>((r - 1) * mode_.columns + (c - 1))].attribute;
            if (a == 0x07) {
                out += "..";
            } else {
                std::snprintf(line, sizeof line, "%02X", a);
                out += line;
            }
        }
        out += "|\n";
    }
    std::snprintf(line, sizeof line, "cursor %d,%d %s\n", cursor_.row, cursor_.column,
                  cursor_.visible ? "shown" : "hidden");
    out += line;
    return out;
}
