// The line editor: one typed line, edited in place on the screen.
#pragma once

#include <cstdint>

struct LineEditor {
    std::uint8_t text[256] = {};    // the typed line; the byte after the last character is 0
    std::uint16_t length = 0;       // characters in text, 0..255
    std::uint16_t cursor = 0;       // where the next character is entered, 0..length
    bool insert_mode = false;       // typed characters are inserted rather than overwrite
    std::uint8_t pending[16] = {};  // typed characters not yet entered
    std::uint8_t pending_count = 0;
    bool done = false;                   // Enter was pressed
    std::uint16_t redraw_from = 0;       // captured at each change: where the rewrite starts,
    std::uint16_t old_cursor = 0;        // the cursor before the change,
    std::uint16_t old_length = 0;        // and the length before it
    bool after_carriage_return = false;  // redirected input: the last byte was a CR, so a line
                                         // feed now ends no second line; kept across lines
};

inline constexpr std::uint16_t longest_line = 255;

// How the character writer takes the bytes the editor writes. The editor
// switches it; reset_line_editor resets it with the editor's record.
struct LineEcho {
    bool on = false;      // the editor is echoing: control codes show as glyphs
    bool marked = false;  // echo mode: the last byte was the 255 marker
    // Set while the editor writes the accepted line once more at Enter. Only
    // that copy of a line goes to the printer, and while standard output is
    // redirected it is also the only part of the line that goes there: the
    // editing echo itself stays on the display in either case.
    bool line_copy = false;

    // The bytes written now are the editing echo, which stays on the display
    // and never reaches the printer.
    bool editing() const { return on && !line_copy; }
};

LineEditor& line_editor();
LineEcho& line_echo();
void reset_line_editor();

// Reads one line; returns once Enter was pressed, the text in line_editor().
// Ends the program on a stop (Ctrl-C, Ctrl-Break) and at the end of a
// redirected standard input ("Input past end of file").
void read_line();
