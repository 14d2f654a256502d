// The terminal display's cells and the bytes that bring a terminal up to date
// with them: a back buffer the console draws into and a front buffer of what
// the terminal shows, compared on each update (termbox2's two buffers).
// Knows nothing of descriptors or signals; PosixDisplay does the I/O.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/pc/cp437.h"

// What the renderer may assume of the terminal.
struct TerminalTraits {
    GlyphTable::Form glyphs = GlyphTable::Form::utf8;
    bool truecolor = false;      // 24-bit SGR colours (COLORTERM truecolor or 24bit)
    bool linux_console = false;  // TERM=linux: cursor shapes by ESC [ ? N c
    bool erase_fills = false;    // terminfo bce: erasing paints the current background
    // DEC mode 2026: each update between ESC [ ? 2026 h and l, shown at once.
    bool synchronized_updates = false;
};

// The PC colours as the terminal draws them.
struct Rgb {
    std::uint8_t red, green, blue;
};
Rgb pc_colour(int number);          // 0..15
int ansi_colour_index(int number);  // PC order (blue 1, red 4) to ANSI order (red 1, blue 4)
// The full SGR state that draws an attribute, from SGR 0 on.
std::string sgr_sequence(std::uint8_t attribute, bool truecolor);

class ScreenRenderer {
  public:
    // A display of width x height cells on a terminal of columns x rows.
    ScreenRenderer(int width, int height, TerminalTraits traits, int columns, int rows);

    int width() const { return width_; }
    int height() const { return height_; }

    // The cells, as the Display interface moves them.
    Cell cell(int row, int column) const;
    void write_cells(int row, int column, const std::uint8_t* characters, std::size_t count,
                     std::uint8_t attribute);
    void scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute);
    void fill(int top, int left, int bottom, int right, std::uint8_t attribute);
    void place_cursor(int row, int column);
    void show_cursor(CursorShape shape);
    void hide_cursor();
    void beep() { beep_owed_ = true; }
    const CursorState& cursor() const { return cursor_; }
    void set_cursor(const CursorState& cursor) { cursor_ = cursor; }

    // The terminal's size now (after SIGWINCH): only the part of the display
    // that fits is drawn. Forgets what the terminal shows.
    void set_terminal_size(int columns, int rows);
    // Forgets everything the terminal shows and every mode it is in (after
    // SIGCONT, or when someone else wrote to it): the next update repaints.
    void forget_terminal();
    // Someone else wrote to the terminal: its cursor and colours are not known.
    void forget_cursor_and_colours() {
        at_row_ = at_column_ = 0;
        sgr_attribute_ = -1;
    }
    // The terminal outside the display gets blanked by the next update.
    void blank_outside() { blank_outside_owed_ = true; }
    // The terminal said what it is: it paints erased cells in the current
    // background (and knows ECH), whatever its terminfo entry says.
    void set_erase_fills(bool on) { traits_.erase_fills = on; }
    void set_synchronized_updates(bool on) { traits_.synchronized_updates = on; }
    // The cursor style (DECSCUSR 0 to 6) the user had: the restore puts it back.
    void set_user_cursor_style(int style) {
        user_cursor_style_ = style;
        restore_changed_ = true;
    }

    // Appends the bytes of one update, wrapped in synchronized output, when
    // anything differs; returns whether it appended. For the last update
    // (final) the cursor's shape and visibility are left to the restore bytes.
    bool render(std::string& out, bool final = false);

    // A private mode (DECSET number) that stays in a given state while the
    // program runs; it is saved at the start and put back at the end.
    void add_private_mode(int mode, bool on_while_running, bool terminal_default);
    // Sequences without a saved state (DECKPAM ESC = / ESC >).
    void add_sequences(std::string_view set_up, std::string_view restore);

    // Sent once before the first update, and again after SIGCONT: XTSAVE of
    // the private modes, then their running states (autowrap off).
    std::string set_up_bytes() const;
    // Puts back everything the updates changed: the scroll region, the label
    // row blanked where it shows labels, colours, the cursor at the start of
    // the row below the last text the terminal shows above the label row
    // (scrolling it up where that is its last row, so that the shell writes
    // below the program's text), the private modes' defaults, then
    // XTRESTORE, the user's cursor shape if it was changed. Safe at any
    // moment: it closes an unfinished synchronized update first, unless told
    // none is open.
    std::string restore_bytes(bool update_may_be_open = true) const;
    // Whether restore_bytes() changed since the last call (the shape or the
    // scroll region was set for the first time, the last text's row moved).
    bool take_restore_changed();

  private:
    // A cell in the buffers: character | attribute << 8, or a marker.
    using Value = std::uint32_t;
    static constexpr Value untouched = 1u << 16;  // never drawn: the terminal keeps its own text
    static constexpr Value unknown = 1u << 17;    // the terminal's cell is not known

    struct Scroll {
        int top, bottom, count;
        std::uint8_t attribute;
    };
    struct PrivateMode {
        int mode;
        bool on_while_running;
        bool terminal_default;
    };

    Value& back(int row, int column) { return back_[index(row, column)]; }
    Value& front(int row, int column) { return front_[index(row, column)]; }
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>((row - 1) * width_ + (column - 1));
    }
    static Value blank_value(std::uint8_t attribute) { return 0x20u | attribute << 8; }
    static std::uint8_t attribute_of(Value v) { return v >= untouched ? 0x07 : (v >> 8) & 0xFF; }
    static std::uint8_t character_of(Value v) { return v >= untouched ? 0x20 : v & 0xFF; }

    void build_colour_table();
    void emit_blank_outside(std::string& out);
    void emit_scrolls(std::string& out);
    // Whether the scrolls leave fewer cells to draw than the screen as it is
    // (a window whose rows repeat may show already what they would bring).
    bool scrolls_pay() const;
    int estimated_row_cost(const Value* to, const Value* from) const;
    void emit_screen_erase(std::string& out);
    // One row's cells against what the terminal shows, columns 1-based.
    struct RowDiff {
        Value* back;
        Value* front;
        int row;
        int first, last;  // the changed columns lie within these
        bool differs(int column) const { return back[column - 1] != front[column - 1]; }
        Value shown(int column) const { return drawn(back[column - 1]); }
        void settle(int column, int count) {  // the terminal now shows these cells
            std::copy_n(back + (column - 1), count, front + (column - 1));
        }
    };
    static Value drawn(Value value);
    static bool is_blank(Value value);
    RowDiff row_diff(int row);
    // Where an EL may end the row (0: nowhere); narrows d.last to the cells before it.
    int erasable_tail(RowDiff& d) const;
    // A run of blanks from `column` sent as one ECH; advances column when it was.
    bool emit_erased_run(std::string& out, RowDiff& d, int& column);
    void bridge_gap(std::string& out, const RowDiff& d, int column);
    // The changed cells from `column` in its attribute; returns the column after them.
    int emit_glyph_run(std::string& out, RowDiff& d, int column);
    void emit_row(std::string& out, int row);
    void emit_cursor(std::string& out, bool final);
    // The row below the lowest one above the label row (the display's last)
    // on which the terminal shows a character.
    int row_below_text() const;
    // The attribute of the label row's first cell when the terminal shows
    // labels there, else -1.
    int label_row_attribute() const;
    void emit_attribute(std::string& out, std::uint8_t attribute);
    void emit_glyph(std::string& out, Value v);
    void move_to(std::string& out, int row, int column);
    void append_move(std::string& out, int row, int column) const;
    bool vertical_move_stays_free(int row) const;
    std::string shape_bytes(CursorShape shape) const;

    int width_, height_;
    TerminalTraits traits_;
    GlyphTable glyphs_;
    int columns_, rows_;              // the terminal's size
    int shown_columns_, shown_rows_;  // the part of the display on the terminal
    std::vector<Value> back_;
    std::vector<Value> front_;
    std::vector<Scroll> scrolls_;  // window scrolls not yet sent, oldest first
    CursorState cursor_{};
    bool beep_owed_ = false;
    bool cursor_touched_ =
        false;  // until the console moves, shows or hides it, the cursor is the user's
    bool blank_outside_owed_ = false;
    std::string sgr_[256];  // the full SGR state of each attribute, from 0

    // What the terminal is in now; 0 / -1 / false = not known.
    int at_row_ = 0, at_column_ = 0;          // the terminal's cursor, 0 when not known
    int sgr_attribute_ = -1;                  // the attribute the terminal's SGR state draws
    int region_top_ = 0, region_bottom_ = 0;  // the scroll region; 0 = the whole terminal
    bool cursor_shown_ = true;                // terminals start with a visible cursor
    bool shape_known_ = false;                // false: the user's own shape
    CursorShape shape_{};
    bool shape_ever_set_ = false;   // the restore must give the user's shape back
    bool region_ever_set_ = false;  // the restore must reset the scroll region
    int user_cursor_style_ = 0;     // DECSCUSR: 0, the terminal's default, unless it said
    int end_row_ = 1;               // where the restore leaves the cursor
    int label_attribute_ = -1;      // the restore blanks the label row in this; -1: it is blank
    bool restore_changed_ = true;

    std::vector<PrivateMode> modes_;
    std::string extra_set_up_, extra_restore_;
};
