// The console's two kinds of code: what the line editor does for a key (the
// key table's edit codes), and what a byte does when the character writer
// handles it (the control codes). Their values are the PC's, and some are
// equal, but they are different things: a 21 is "erase the line" to the
// editor and, marked in echo mode, "switch the key labels" to the writer.
#pragma once

#include <cstdint>

// An edit code: the key table gives one for each editing key; the editor's
// action table says what each does. A code with no action there beeps.
enum class EditCode : std::uint8_t {
    word_left = 2,     // to the first character of the word before the cursor
    stop = 3,          // to the end of the text, then the Break report
    erase_to_end = 5,  // deletes from the cursor to the end
    word_right = 6,    // to the first character of the next word, or the end
    bell = 7,          // no action: beeps
    backspace = 8,     // deletes the character before the cursor (at 0: the first)
    tab = 9,           // blanks up to the next multiple of 8 characters
    no_op = 10,        // nothing but leaving insert mode
    home = 11,         // to the start of the text
    clear = 12,        // no action: beeps
    enter = 13,        // accepts the line
    end = 14,          // to the end of the text
    insert_mode = 18,  // switches between overwrite and insert
    key_labels = 20,   // shows or hides the key labels on the last row
    erase_line = 21,   // deletes the whole line
    page_down = 26,    // no action: beeps
    right = 28,        // one character right; at the end a blank is added
    left = 29,         // one character left
    up = 30,           // no action: beeps
    down = 31,         // no action: beeps
    delete_at = 127,   // deletes the character at the cursor
};

// A byte the character writer acts on rather than shows. Outside echo mode
// every code here acts but the three marked as echo mode's; in echo mode only
// the line end acts, and a byte after echo_marker acts as its marked meaning.
enum class ControlCode : std::uint8_t {
    bell = 7,              // the beep; the position stays
    backspace = 8,         // echo mode, marked: one column left, blanking that cell
    tab = 9,               // blanks up to the next column 8k + 1
    line_feed = 10,        // the line end
    home = 11,             // to column 1 of the window's first row
    form_feed = 12,        // blanks the window, redraws the label row, home
    carriage_return = 13,  // the line end
    key_labels = 21,       // echo mode, marked: switches the key labels
    cursor_right = 28,     // one column right, to the next row from the last column
    cursor_left = 29,      // one column left, to the row above from column 1
    cursor_up = 30,        // one row up, not above the window
    cursor_down = 31,      // one row down, not below the window
    echo_marker = 255,     // echo mode: writes nothing and marks the next byte
};

constexpr std::uint8_t byte_of(ControlCode code) { return static_cast<std::uint8_t>(code); }
