// Runs the program on this process's console and plays it a script of keys
// as the console's own key records, checking the screen it shows at every
// wait, cell for cell and colours included, against the in-memory platform's
// run of the same keys (build/web_reference's screens, one JSON line each):
//
//   console_driver REFERENCE REPORT [NAME=VALUE...] -- PROGRAM STEP...
//   console_driver exit:CODE:TEXT REPORT [NAME=VALUE...] -- PROGRAM STEP...
//
// The steps are those of the reference (a key name as the browser tests
// send it, "Control+Pause", a page button such as "#key-break", keys that
// arrive together joined by spaces, "paste:TEXT"); each becomes the records
// a Windows console gives for it (virtual key, virtual scan code, the
// enhanced flag, the control-key state, the character; press and release)
// and goes to the console input in one WriteConsoleInputW. Each screen is
// awaited (the console is read with ReadConsoleOutputW until it shows it),
// then the next step is typed. At the reference's end the program's exit
// code and its last screen are checked, the console's modes, cursor and
// colours as they were found, and with TORVANEX_PRINTER=FILE among the
// variables, what the printer received. The verdict goes to REPORT (the
// console is the program's): a first line "PASS ..." or "FAIL ...", then the
// difference. Exit code 0 on a pass.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory/memory_keyboard.h"
#include "platform/windows/windows_glyphs.h"
#include "tools/page_buttons.h"

namespace {

// ---- The reference's screens.

struct Screen {
    std::string state;  // waiting, paused, ended
    // Stays -1 on a line without an exitCode; it is compared only for an ended screen.
    int exit_code = -1;
    std::string printer;
    int width = 0, height = 0;
    // Row by row without gaps, one entry a cell: row r and column c, counted from 0, are at r *
    // width + c. Both vectors must keep the same length, as the comparison indexes them with one
    // number.
    std::vector<std::uint8_t> characters, attributes;
    int cursor_row = 0, cursor_column = 0;
    bool cursor_visible = false;
    std::string cursor_shape;
};

// A plain search in place of a JSON parser. It matches the quoted key, the colon and the opening
// quote as one piece, so the line must have no space around the colon. A missing key gives an
// empty string.
std::string string_after(const std::string& line, const std::string& key) {
    std::size_t at = line.find("\"" + key + "\":\"");
    if (at == std::string::npos)
        return {};
    // Skips the key, its two quotes, the colon and the opening quote: for "state" that is 5 + 4 =
    // 9 characters.
    at += key.size() + 4;
    std::string out;
    while (at < line.size() && line[at] != '"') {
        if (line[at] == '\\' && at + 1 < line.size()) {
            const char escaped = line[at + 1];
            if (escaped == 'u') {
                out += static_cast<char>(std::stoi(line.substr(at + 2, 4), nullptr, 16));
                at += 6;
                continue;
            }
            // Another escape gives the character after its backslash. Taking the two together
            // keeps an escaped quote from ending the string in the loop's test.
            out += escaped;
            at += 2;
            continue;
        }
        out += line[at++];
    }
    return out;
}

// The counterpart of string_after for a bare number: strtol starts just past the colon and stops
// by itself at the comma or brace that follows.
long number_after(const std::string& line, const std::string& key, long otherwise = -1) {
    const std::size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos)
        return otherwise;
    return std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}

// The line must hold "rows" before "cursor", because what lies between the two keys is read as the
// cells.
Screen parse_screen(const std::string& line) {
    Screen s;
    s.state = string_after(line, "state");
    s.exit_code = static_cast<int>(number_after(line, "exitCode"));
    s.printer = string_after(line, "printer");
    s.width = static_cast<int>(number_after(line, "width"));
    s.height = static_cast<int>(number_after(line, "height"));
    // The rows: [[[c,a],[c,a],...],...], numbers in pairs.
    const std::size_t rows = line.find("\"rows\":");
    const std::size_t end = line.find("\"cursor\":");
    const char* p = line.c_str() + rows + 7;
    const char* stop = line.c_str() + end;
    // Brackets and commas are skipped and the numbers go in turn to the characters and the
    // attributes: [[[72,7],[105,7]]] gives characters 72, 105 and attributes 7, 7. Where a row
    // ends follows from the width, not from the brackets.
    bool character = true;
    while (p < stop) {
        if (*p >= '0' && *p <= '9') {
            char* after = nullptr;
            const long value = std::strtol(p, &after, 10);
            (character ? s.characters : s.attributes).push_back(static_cast<std::uint8_t>(value));
            character = !character;
            p = after;
        } else {
            ++p;
        }
    }
    // The lookups take the first match, so the part before the cursor is cut off to keep an equal
    // key there from being found.
    const std::string cursor = line.substr(end);
    s.cursor_row = static_cast<int>(number_after(cursor, "row"));
    s.cursor_column = static_cast<int>(number_after(cursor, "column"));
    s.cursor_visible = cursor.find("\"visible\":true") != std::string::npos;
    s.cursor_shape = string_after(cursor, "shape");
    return s;
}

// ---- The keys as a Windows console gives them.

struct NamedKey {
    const char* name;
    WORD virtual_key;
    WORD scan;
    bool enhanced;
    wchar_t character;
};
// Searched by exact name before a name is tried as a single character. The modifiers are listed
// too, because modifier() takes their virtual keys and scan codes from here.
constexpr NamedKey named_keys[] = {
    {"Escape", VK_ESCAPE, 0x01, false, 27},
    {"Backspace", VK_BACK, 0x0E, false, 8},
    {"Tab", VK_TAB, 0x0F, false, 9},
    {"Enter", VK_RETURN, 0x1C, false, 13},
    {"Control", VK_CONTROL, 0x1D, false, 0},
    {"Shift", VK_SHIFT, 0x2A, false, 0},
    {"Alt", VK_MENU, 0x38, false, 0},
    {"Space", VK_SPACE, 0x39, false, ' '},
    {"CapsLock", VK_CAPITAL, 0x3A, false, 0},
    {"NumLock", VK_NUMLOCK, 0x45, true, 0},
    {"ScrollLock", VK_SCROLL, 0x46, false, 0},
    {"Home", VK_HOME, 0x47, true, 0},
    {"ArrowUp", VK_UP, 0x48, true, 0},
    {"PageUp", VK_PRIOR, 0x49, true, 0},
    {"ArrowLeft", VK_LEFT, 0x4B, true, 0},
    {"ArrowRight", VK_RIGHT, 0x4D, true, 0},
    {"End", VK_END, 0x4F, true, 0},
    {"ArrowDown", VK_DOWN, 0x50, true, 0},
    {"PageDown", VK_NEXT, 0x51, true, 0},
    {"Insert", VK_INSERT, 0x52, true, 0},
    {"Delete", VK_DELETE, 0x53, true, 0},
    {"PrintScreen", VK_SNAPSHOT, 0x37, true, 0},
    // Pause is not enhanced; with Ctrl the console gives Break as VK_CANCEL.
    {"Pause", VK_PAUSE, 0x45, false, 0},
};

// Turns one step into key records, gathered in order so that the caller can hand them to the
// console in one write. A fresh one is made for each step, so no modifier stays held from one step
// to the next.
struct Typist {
    DWORD held = 0;  // the control-key state: the modifiers pressed so far
    std::vector<INPUT_RECORD> records;

    // The state is taken from held at the moment of the call, so held has to be changed before the
    // record is made, not after.
    void record(bool down, WORD virtual_key, WORD scan, bool enhanced, wchar_t character) {
        INPUT_RECORD r{};
        r.EventType = KEY_EVENT;
        KEY_EVENT_RECORD& key = r.Event.KeyEvent;
        key.bKeyDown = down ? TRUE : FALSE;
        key.wRepeatCount = 1;
        key.wVirtualKeyCode = virtual_key;
        key.wVirtualScanCode = scan;
        key.uChar.UnicodeChar = character;
        key.dwControlKeyState = held | (enhanced ? ENHANCED_KEY : 0);
        records.push_back(r);
    }

    // Changes held first: the press of Ctrl already carries LEFT_CTRL_PRESSED and its release no
    // longer does. A name other than Control or Shift sets the Alt flag, which is why
    // combination() checks the names before it calls this.
    void modifier(const std::string& name, bool down) {
        const DWORD flag = name == "Control" ? LEFT_CTRL_PRESSED
                           : name == "Shift" ? SHIFT_PRESSED
                                             : LEFT_ALT_PRESSED;
        if (down)
            held |= flag;
        else
            held &= ~flag;
        for (const NamedKey& key : named_keys)
            if (name == key.name)
                record(down, key.virtual_key, key.scan, false, 0);
    }

    // A key, pressed and released, with the modifiers held now.
    bool key(std::string_view name) {
        const bool ctrl = (held & LEFT_CTRL_PRESSED) != 0;
        // Must come before the table search, where the plain Pause entry would match and give
        // VK_PAUSE in place of the break.
        if (name == "Pause" && ctrl) {
            record(true, VK_CANCEL, 0x46, true, 0);
            record(false, VK_CANCEL, 0x46, true, 0);
            return true;
        }
        for (const NamedKey& key : named_keys) {
            if (name != key.name)
                continue;
            record(true, key.virtual_key, key.scan, key.enhanced, key.character);
            record(false, key.virtual_key, key.scan, key.enhanced, key.character);
            return true;
        }
        // A blank in pasted text arrives under this name, while the table knows the key as Space.
        if (name == " ")
            return this->key("Space");
        if (name.size() != 1)
            return false;
        const auto c = static_cast<unsigned char>(name[0]);
        // A character without a PC key has scan code 0. The step then fails and the run ends with
        // "no such key" instead of typing something else.
        const PcKey us = pc_key_for_character(c);
        if (us.scan == 0)
            return false;
        const SHORT scanned = VkKeyScanW(static_cast<wchar_t>(c));
        // The low byte of VkKeyScanW's result is the virtual key; the shift state in the high byte
        // is dropped, as Shift is worked out below. A result of -1 means that the keyboard layout
        // in use has no key for the character, and the record then carries virtual key 0 beside
        // its scan code and character.
        const WORD virtual_key = scanned == -1 ? 0 : static_cast<WORD>(scanned & 0xFF);
        const bool shifted =
            std::strchr("~!@#$%^&*()_+{}|:\"<>?", c) != nullptr || (c >= 'A' && c <= 'Z');
        // A alone gives four records: Shift down, the key down, the key up, Shift up. In Shift+A
        // the modifier is held already, so it is neither pressed twice nor released before
        // combination() does so.
        const bool shift_added = shifted && !(held & SHIFT_PRESSED);
        if (shift_added)
            modifier("Shift", true);
        // With Ctrl a letter types its control code, as the console gives it.
        wchar_t typed = static_cast<wchar_t>(c);
        // The low five bits of a letter are its control code in either case: c is 0x63 and C is
        // 0x43, and both give 3.
        if (ctrl && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            typed = static_cast<wchar_t>(c & 0x1F);
        record(true, virtual_key, us.scan, false, typed);
        record(false, virtual_key, us.scan, false, typed);
        if (shift_added)
            modifier("Shift", false);
        return true;
    }

    // "Control+Shift+x": the modifiers pressed in order, the key, the
    // modifiers released in reverse order.
    bool combination(std::string_view name) {
        // A page button is replaced by the keys it stands for, which are then split like a
        // combination written out in the step.
        for (const PageButton& button : page_buttons)
            if (name == button.id)
                name = button.keys;
        std::vector<std::string> modifiers;
        // A plus at the very start is the key itself, not a separator. Control++ splits at
        // position 7 into the modifier Control and the key +, where the search finds position 0
        // and stops.
        for (std::size_t plus; (plus = name.find('+')) != std::string_view::npos && plus > 0;) {
            modifiers.emplace_back(name.substr(0, plus));
            name = name.substr(plus + 1);
        }
        for (const std::string& m : modifiers) {
            if (m != "Control" && m != "Shift" && m != "Alt")
                return false;
            modifier(m, true);
        }
        // On failure the modifiers stay pressed in the records, so a caller must drop the records
        // instead of sending them.
        if (!key(name))
            return false;
        for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
            modifier(*it, false);
        return true;
    }

    // Returns false as soon as a part has no key. Records gathered up to that point remain, and
    // main then ends the run without writing them.
    bool step(std::string_view text) {
        if (text.starts_with("paste:")) {
            // Pasted characters go straight to key(), past combination(), so that a plus or a
            // blank in the text is typed and does not separate anything.
            for (char c : text.substr(6))
                if (!key(std::string_view(&c, 1)))
                    return false;
            return true;
        }
        while (!text.empty()) {
            const std::size_t end = text.find(' ');
            if (!combination(text.substr(0, end)))
                return false;
            // Without a further blank the rest becomes empty, which ends the loop.
            text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        }
        return true;
    }
};

// ---- The console as it stands.

struct Seen {
    // Row by row over the console window, so a row is columns cells long, which may be more than
    // the width of the reference's screen.
    std::vector<CHAR_INFO> cells;
    int columns = 0, rows = 0;
    int cursor_row = 0, cursor_column = 0;  // 1-based, in the window
    bool cursor_visible = false;
    // The part of the cell that the cursor fills, in percent, as the console counts it.
    DWORD cursor_size = 0;
};

// Reads the visible window, not the whole screen buffer. When the console gives no information the
// result keeps 0 columns and 0 rows, which difference() reports as a window too small.
Seen look(HANDLE output) {
    Seen seen;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info))
        return seen;
    // The window's edges are inclusive: Left 0 and Right 79 make 80 columns.
    seen.columns = info.srWindow.Right - info.srWindow.Left + 1;
    seen.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    seen.cells.resize(static_cast<std::size_t>(seen.columns * seen.rows));
    SMALL_RECT region = info.srWindow;
    ReadConsoleOutputW(output, seen.cells.data(),
                       {static_cast<SHORT>(seen.columns), static_cast<SHORT>(seen.rows)}, {0, 0},
                       &region);
    // The console counts the cursor from the buffer's origin, so the window's corner is taken off
    // before 1 is added: row 30 in a window whose top is 25 becomes 6.
    seen.cursor_row = info.dwCursorPosition.Y - info.srWindow.Top + 1;
    seen.cursor_column = info.dwCursorPosition.X - info.srWindow.Left + 1;
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(output, &cursor);
    seen.cursor_visible = cursor.bVisible != FALSE;
    seen.cursor_size = cursor.dwSize;
    return seen;
}

// What a cell of the reference may look like on the console: a blinking
// cell in either phase (the off phase draws its foreground in the
// background's colour).
bool cell_matches(std::uint8_t character, std::uint8_t attribute, const CHAR_INFO& cell) {
    if (cell.Char.UnicodeChar != console_glyph(character))
        return false;
    const WORD shown = cell.Attributes & 0xFF;
    // Bit 7 means blinking in the reference but a bright background on the console, so it is
    // removed before the comparison and a bright background does not match.
    const std::uint8_t plain = attribute & 0x7F;
    if (shown == plain)
        return true;
    // The off phase repeats the background in the foreground bits. For attribute 0x9E the plain
    // colours are 0x1E, and the off phase is 0x10 | 0x01 = 0x11.
    return (attribute & 0x80) && shown == ((plain & 0x70) | ((plain >> 4) & 0x07));
}

// A cell whose attribute blinks and whose character shows, or -1.
int blinking_cell(const Screen& want) {
    for (std::size_t at = 0; at < want.attributes.size(); ++at) {
        const std::uint8_t a = want.attributes[at];
        // A cell whose foreground equals its background, or that holds a blank, looks the same in
        // both phases, so watching it would tell nothing.
        if ((a & 0x80) && ((a >> 4) & 7) != (a & 0x0F) && want.characters[at] != ' ')
            return static_cast<int>(at);
    }
    return -1;
}

DWORD size_for_shape(const std::string& shape) {
    // These sizes are compared for equality with what the console reports, so they must agree with
    // those the program sets. A shape of another name counts as a full block.
    return shape == "underline" ? 12 : shape == "half" ? 50 : 100;
}

// The differences, or none; at the end the cursor is the console's again.
std::string difference(const Screen& want, const Seen& seen, bool ended) {
    std::ostringstream out;
    // Returns at once, because the loops below would index past the cells of a smaller window.
    if (seen.columns < want.width || seen.rows < want.height) {
        out << "the window is " << seen.columns << "x" << seen.rows << "\n";
        return out.str();
    }
    int wrong = 0;
    for (int row = 0; row < want.height; ++row) {
        for (int column = 0; column < want.width; ++column) {
            // The two sides have rows of different length. With a display of 80 columns in a
            // window of 120, the first cell of the second row is number 80 in the reference and
            // number 120 on the console.
            const std::size_t at = static_cast<std::size_t>(row * want.width + column);
            const CHAR_INFO& cell =
                seen.cells[static_cast<std::size_t>(row * seen.columns + column)];
            if (cell_matches(want.characters[at], want.attributes[at], cell))
                continue;
            // The count goes on past 12 for the total given below, but only the first 12 cells are
            // written out, the ones outside the display included.
            if (++wrong <= 12) {
                char line[160];
                std::snprintf(line, sizeof line,
                              "row %d column %d: want %02X/%02X, console has U+%04X/%02X\n",
                              row + 1, column + 1, want.characters[at], want.attributes[at],
                              static_cast<unsigned>(cell.Char.UnicodeChar), cell.Attributes & 0xFF);
                out << line;
            }
        }
    }
    // The window beyond the display stays blank.
    for (int row = 0; row < seen.rows; ++row) {
        for (int column = 0; column < seen.columns; ++column) {
            if (row < want.height && column < want.width)
                continue;
            const CHAR_INFO& cell =
                seen.cells[static_cast<std::size_t>(row * seen.columns + column)];
            if ((cell.Char.UnicodeChar != L' ' || (cell.Attributes & 0xFF) != 0x07) &&
                ++wrong <= 12)
                out << "row " << row + 1 << " column " << column + 1
                    << ": outside the display, not blank\n";
        }
    }
    if (wrong > 12)
        out << wrong << " cells differ\n";
    // Place and size matter only while the cursor is to be visible; a hidden one may stand
    // anywhere. After the end the reference's cursor no longer counts: it must be visible in
    // column 1, in whatever row.
    if (!ended) {
        if (want.cursor_visible != seen.cursor_visible)
            out << "cursor visible: want " << want.cursor_visible << "\n";
        else if (want.cursor_visible &&
                 (want.cursor_row != seen.cursor_row || want.cursor_column != seen.cursor_column ||
                  size_for_shape(want.cursor_shape) != seen.cursor_size))
            out << "cursor: want " << want.cursor_row << "," << want.cursor_column << " "
                << want.cursor_shape << "; console has " << seen.cursor_row << ","
                << seen.cursor_column << " size " << seen.cursor_size << "\n";
    } else if (seen.cursor_column != 1 || !seen.cursor_visible) {
        out << "the cursor given back at column " << seen.cursor_column << ", visible "
            << seen.cursor_visible << "\n";
    }
    return out.str();
}

// Serves both as the dump in a failure and as the text that the exit form searches. Each row is a
// line of its own, so an expected text is found only when it lies within one row.
std::string text_of(const Seen& seen) {
    std::string out;
    for (int row = 0; row < seen.rows; ++row) {
        std::string line;
        for (int column = 0; column < seen.columns; ++column) {
            const wchar_t c =
                seen.cells[static_cast<std::size_t>(row * seen.columns + column)].Char.UnicodeChar;
            // Anything outside printable ASCII becomes a question mark, which keeps the report
            // plain text.
            line += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
        // On a row of blanks the search gives npos, and npos + 1 is 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += "  |" + line + "\n";
    }
    return out;
}

// Widens byte by byte without converting from a code page, which is enough for ASCII names and
// paths.
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A file that cannot be opened reads as an empty string, so a printer file that was not made
// counts as nothing printed.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes the verdict and gives main its exit code, 0 or 1, so that a caller can return both in one
// statement.
int finish(const std::string& report, bool passed, const std::string& text) {
    std::ofstream out(report, std::ios::binary);
    out << (passed ? "PASS " : "FAIL ") << text;
    return passed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The shortest command line has a reference, a report, the separator and a program, which
    // makes argc 5. With less there may be no report to write to, so only exit code 2 tells of it.
    if (argc < 5)
        return 2;
    const std::string reference = argv[1];
    const std::string report = argv[2];
    int i = 3;
    std::string printer_file;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string assignment = argv[i];
        // The first equals sign divides the two, so a value may contain further ones.
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos)
            return finish(report, false, "not NAME=VALUE: " + assignment + "\n");
        // Set in this process, from which the program inherits them: CreateProcessW below is given
        // no environment of its own.
        SetEnvironmentVariableW(wide(assignment.substr(0, equals)).c_str(),
                                wide(assignment.substr(equals + 1)).c_str());
        if (assignment.substr(0, equals) == "TORVANEX_PRINTER")
            printer_file = assignment.substr(equals + 1);
    }
    // Covers a missing separator as well, since i is then argc. Having no steps after the program
    // is allowed.
    if (i + 1 >= argc)
        return finish(report, false, "no program\n");
    const std::string program = argv[i + 1];
    std::vector<std::string> steps(argv + i + 2, argv + argc);

    std::vector<Screen> screens;
    int expected_exit = -1;
    std::string expected_text;
    if (reference.starts_with("exit:")) {
        // The search starts behind "exit:", so exit:3:Usage: x has its colon at 6 and gives code 3
        // and the text "Usage: x". Without a second colon the text is empty, which any screen
        // satisfies.
        const std::size_t colon = reference.find(':', 5);
        expected_exit = std::atoi(reference.substr(5, colon - 5).c_str());
        expected_text = colon == std::string::npos ? "" : reference.substr(colon + 1);
    } else {
        std::ifstream in(reference);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                screens.push_back(parse_screen(line));
    }
    // A code of 0 or more marks the exit form from here on, and -1 the form with screens. The
    // other form needs at least one screen, as the checks at the end use the last one.
    if (screens.empty() && expected_exit < 0)
        return finish(report, false, "no screens in " + reference + "\n");

    // These names open the console itself even when the standard handles are redirected. Both
    // directions are asked for, because keys are written to the input and cells are read from the
    // output.
    HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE output =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE)
        return finish(report, false, "no console (run me in a terminal)\n");

    // The console as found, to see it put back at the end.
    DWORD input_mode = 0, output_mode = 0;
    // Has to happen before the program starts, as it may change these settings right away.
    GetConsoleMode(input, &input_mode);
    GetConsoleMode(output, &output_mode);
    CONSOLE_CURSOR_INFO cursor_found{};
    GetConsoleCursorInfo(output, &cursor_found);
    CONSOLE_SCREEN_BUFFER_INFO buffer_found{};
    GetConsoleScreenBufferInfo(output, &buffer_found);

    // The quotes keep a path with blanks in one piece. CreateProcessW may write into its command
    // line, so it gets the string's own buffer and not a constant.
    std::wstring command = L"\"" + wide(program) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No creation flags are given, so the program shares this console instead of getting a new
    // one.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return finish(report, false, "cannot start " + program + "\n");

    std::string failure;
    if (expected_exit >= 0) {
        // Each step once the screen has stood still for 300 ms, then the end.
        for (const std::string& step : steps) {
            std::vector<CHAR_INFO> before;
            // Starts afresh whenever the cells change. A screen that keeps changing holds the step
            // back for 15 seconds at most, and then the key is typed all the same.
            ULONGLONG still_since = GetTickCount64();
            for (const ULONGLONG deadline = GetTickCount64() + 15000;
                 GetTickCount64() < deadline && GetTickCount64() - still_since < 300; Sleep(20)) {
                const Seen now = look(output);
                // The sizes are compared first because std::equal is given no end for the second
                // range. The cursor is left out, so its movement alone does not count as a change.
                const bool same = now.cells.size() == before.size() &&
                                  std::equal(before.begin(), before.end(), now.cells.begin(),
                                             [](const CHAR_INFO& a, const CHAR_INFO& b) {
                                                 return a.Char.UnicodeChar == b.Char.UnicodeChar &&
                                                        a.Attributes == b.Attributes;
                                             });
                if (!same) {
                    before = now.cells;
                    still_since = GetTickCount64();
                }
            }
            Typist typist;
            if (!typist.step(step))
                return finish(report, false, "no such key: " + step + "\n");
            DWORD written = 0;
            WriteConsoleInputW(input, typist.records.data(),
                               static_cast<DWORD>(typist.records.size()), &written);
        }
        DWORD code = 0;
        if (WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) {
            // Ended here so that it does not keep the console after the driver returns.
            TerminateProcess(process.hProcess, 99);
            failure = "the program did not end\n" + text_of(look(output));
        } else if (GetExitCodeProcess(process.hProcess, &code);
                   static_cast<int>(code) != expected_exit) {
            // A crash code such as 0xC0000005 is negative as an int and so cannot equal the
            // expected code, which is 0 or more.
            failure = "exit code " + std::to_string(code) + ", want " +
                      std::to_string(expected_exit) + "\n";
        } else if (text_of(look(output)).find(expected_text) == std::string::npos) {
            failure =
                "the last screen does not show \"" + expected_text + "\"\n" + text_of(look(output));
        }
        // Stands in for a reference so that the checks after the loop also run in this form. Its
        // printer text is empty: if a printer file is named, nothing may have been printed.
        screens.push_back(Screen{});
        screens.back().state = "ended";
    }
    // In the exit form this starts at the end, which skips the loop over the screens.
    std::size_t shown = expected_exit >= 0 ? screens.size() : 0;
    for (; shown < screens.size() && failure.empty(); ++shown) {
        const Screen& want = screens[shown];
        const bool ended = want.state == "ended";
        if (ended) {
            // The wait comes before the console is read, so that the last screen is compared after
            // the program has given the console back.
            if (WaitForSingleObject(process.hProcess, 15000) != WAIT_OBJECT_0) {
                failure = "the program did not end\n";
                break;
            }
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            if (static_cast<int>(code) != want.exit_code)
                failure = "exit code " + std::to_string(code) + ", want " +
                          std::to_string(want.exit_code) + "\n";
        }
        // The screen of this wait, once the program has drawn it.
        std::string wrong;
        Seen seen;
        // The comparison comes before the look at the clock, so it runs at least once. The last
        // screen seen is kept for the dump when the time runs out.
        for (const ULONGLONG deadline = GetTickCount64() + 15000;;) {
            seen = look(output);
            wrong = difference(want, seen, ended);
            if (wrong.empty() || GetTickCount64() > deadline)
                break;
            Sleep(20);
        }
        if (!wrong.empty())
            failure += "screen " + std::to_string(shown + 1) + " (" + want.state + "):\n" + wrong +
                       text_of(seen);
        // No key is due after the end or after a failure; the loop's own condition then stops it.
        if (!failure.empty() || ended)
            continue;
        // Blinking cells blink: both phases show within a second (the
        // console itself has no blink).
        if (const int blinking = blinking_cell(want); blinking >= 0) {
            // Converts the index from the reference's width to the window's: cell 165 at width 80
            // is row 2, column 5, which in a window of 120 columns is cell 2 * 120 + 5 = 245.
            const auto phase = [&](const Seen& now) {
                return now
                    .cells[static_cast<std::size_t>(blinking / want.width * now.columns +
                                                    blinking % want.width)]
                    .Attributes;
            };
            // The phase in which the screen matched; either one will do, as only a change from it
            // is looked for.
            const WORD first = phase(seen);
            bool changed = false;
            for (const ULONGLONG deadline = GetTickCount64() + 1000;
                 !changed && GetTickCount64() < deadline; Sleep(20))
                changed = phase(look(output)) != first;
            if (!changed) {
                failure =
                    "screen " + std::to_string(shown + 1) + ": its blinking cells do not blink\n";
                continue;
            }
        }
        // Step n is typed once screen n has been seen. The last screen may have no step, when the
        // run is to stop there.
        if (shown < steps.size()) {
            // The screen is there before the wait begins: the last key wait
            // sleeps a moment first and then drops what was typed meanwhile.
            Sleep(200);
            Typist typist;
            if (!typist.step(steps[shown])) {
                failure = "no such key: " + steps[shown] + "\n";
                break;
            }
            DWORD written = 0;
            WriteConsoleInputW(input, typist.records.data(),
                               static_cast<DWORD>(typist.records.size()), &written);
        }
    }
    // Where the reference stops at a wait, the program is still using the console and has nothing
    // to put back yet.
    if (failure.empty() && screens.back().state == "ended") {
        DWORD input_now = 0, output_now = 0;
        GetConsoleMode(input, &input_now);
        GetConsoleMode(output, &output_now);
        CONSOLE_CURSOR_INFO cursor_now{};
        GetConsoleCursorInfo(output, &cursor_now);
        CONSOLE_SCREEN_BUFFER_INFO buffer_now{};
        GetConsoleScreenBufferInfo(output, &buffer_now);
        if (input_now != input_mode || output_now != output_mode)
            failure = "the console's modes were not put back\n";
        else if (cursor_now.dwSize != cursor_found.dwSize ||
                 cursor_now.bVisible != cursor_found.bVisible)
            failure = "the console's cursor was not put back\n";
        else if (buffer_now.wAttributes != buffer_found.wAttributes)
            failure = "the console's colours were not put back\n";
    }
    // Compared with the last screen's printer text, so that one has to hold the output of the
    // whole run.
    if (failure.empty() && !printer_file.empty()) {
        const std::string printed = read_file(printer_file);
        if (printed != screens.back().printer)
            failure =
                "the printer has \"" + printed + "\", want \"" + screens.back().printer + "\"\n";
    }
    // A timeout of 0 merely asks whether the program has ended. It may still run after a failure,
    // or when the reference stops at a wait, and it is ended before the verdict is written.
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 99);
    if (!failure.empty())
        return finish(report, false, failure);
    if (expected_exit >= 0)
        return finish(report, true,
                      "exit " + std::to_string(expected_exit) + " after " +
                          std::to_string(steps.size()) + " steps, \"" + expected_text +
                          "\" shown\n");
    return finish(report, true,
                  std::to_string(screens.size()) + " screens, " + std::to_string(steps.size()) +
                      " steps, ended " + (screens.back().state == "ended" ? "yes" : "no") + "\n");
}
