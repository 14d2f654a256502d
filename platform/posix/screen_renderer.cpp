#include "platform/posix/screen_renderer.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/pc/pc_colours.h"

namespace {

// ANSI colour numbers of the eight PC colours: the PC counts blue as 1 and red as 4.
constexpr int ansi_order[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int n) {
    char digits[12];
    auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

void append_rgb(std::string& out, Rgb c) {
    append_number(out, c.red);
    out += ';';
    append_number(out, c.green);
    out += ';';
    append_number(out, c.blue);
}

// CUP, with the parameters the terminal takes as defaults left out.
void append_cup(std::string& out, int row, int column) {
    out += "\x1b[";
    if (row != 1 || column != 1)
        append_number(out, row);
    if (column != 1) {
        out += ';';
        append_number(out, column);
    }
    out += 'H';
}

void append_csi_count(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1)
        append_number(out, n);
    out += final;
}

}  // namespace

Rgb pc_colour(int number) {
    const PcColour& colour = pc_palette[number & 15];
    return {colour.red, colour.green, colour.blue};
}

int ansi_colour_index(int number) { return ansi_order[number & 7] + (number & 8); }

ScreenRenderer::ScreenRenderer(int width, int height, TerminalTraits traits, int columns, int rows)
    : width_(width), height_(height), traits_(traits), glyphs_(traits.glyphs),
      back_(static_cast<std::size_t>(width * height), untouched),
      front_(static_cast<std::size_t>(width * height), untouched) {
    build_colour_table();
    columns_ = columns;
    rows_ = rows;
    shown_columns_ = std::min(width_, columns_);
    shown_rows_ = std::min(height_, rows_);
    add_private_mode(7, false,
                     true);  // DECAWM: the console wraps; the bottom-right cell must not scroll
    add_private_mode(25, true, true);  // DECTCEM: the cursor shows only while keys are awaited
}

std::string sgr_sequence(std::uint8_t attribute, bool truecolor) {
    std::string s = "\x1b[0;";
    if (attribute & 0x80)
        s += "5;";
    int fg = attribute & 15, bg = (attribute >> 4) & 7;
    if (truecolor) {
        s += "38;2;";
        append_rgb(s, pc_colour(fg));
        s += ";48;2;";
        append_rgb(s, pc_colour(bg));
    } else {
        // Bright foregrounds as 90-97, never as bold: bold is a font on most terminals.
        append_number(s, (fg < 8 ? 30 : 90) + ansi_order[fg & 7]);
        s += ';';
        append_number(s, 40 + ansi_order[bg]);
    }
    s += 'm';
    return s;
}

void ScreenRenderer::build_colour_table() {
    for (int a = 0; a < 256; ++a)
        sgr_[a] = sgr_sequence(static_cast<std::uint8_t>(a), traits_.truecolor);
}

Cell ScreenRenderer::cell(int row, int column) const {
    Value v = back_[index(row, column)];
    return Cell{character_of(v), attribute_of(v)};
}

void ScreenRenderer::write_cells(int row, int column, const std::uint8_t* characters,
                                 std::size_t count, std::uint8_t attribute) {
    Value* cells = &back_[index(row, column)];
    Value high = static_cast<Value>(attribute) << 8;
    for (std::size_t i = 0; i < count; ++i)
        cells[i] = characters[i] | high;
}

void ScreenRenderer::scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute) {
    int span = right - left + 1;
    for (int r = top; r < bottom; ++r)
        std::copy_n(&back_[index(r + 1, left)], span, &back_[index(r, left)]);
    std::fill_n(&back_[index(bottom, left)], span, blank_value(attribute));
    if (left != 1 || right != width_)
        return;  // a terminal scrolls whole lines only
    if (!scrolls_.empty()) {
        Scroll& last = scrolls_.back();
        if (last.top == top && last.bottom == bottom && last.attribute == attribute) {
            // Past a full window the scroll shows nothing the redraw would not.
            last.count = std::min(last.count + 1, bottom - top + 1);
            return;
        }
    }
    scrolls_.push_back(Scroll{top, bottom, 1, attribute});
}

void ScreenRenderer::fill(int top, int left, int bottom, int right, std::uint8_t attribute) {
    for (int r = top; r <= bottom; ++r)
        std::fill_n(&back_[index(r, left)], right - left + 1, blank_value(attribute));
    if (left == 1 && right == width_) {
        // Scrolls inside a cleared area would only move what is overwritten anyway.
        std::erase_if(scrolls_,
                      [&](const Scroll& s) { return s.top >= top && s.bottom <= bottom; });
    }
}

void ScreenRenderer::place_cursor(int row, int column) {
    cursor_touched_ = true;
    cursor_.row = row;
    cursor_.column = column;
}

void ScreenRenderer::show_cursor(CursorShape shape) {
    cursor_touched_ = true;
    cursor_.shape = shape;
    cursor_.shape_valid = true;
    cursor_.visible = true;
}

void ScreenRenderer::hide_cursor() {
    cursor_touched_ = true;
    cursor_.visible = false;
}

void ScreenRenderer::set_terminal_size(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    shown_columns_ = std::min(width_, columns_);
    shown_rows_ = std::min(height_, rows_);
    std::fill(front_.begin(), front_.end(), unknown);
    scrolls_.clear();
    at_row_ = at_column_ = 0;
    region_top_ = region_bottom_ = -1;  // terminals reset the margins on a resize, or not
    blank_outside_owed_ = true;
    restore_changed_ = true;  // the terminal's last row moved
}

void ScreenRenderer::forget_terminal() {
    std::fill(front_.begin(), front_.end(), unknown);
    scrolls_.clear();
    at_row_ = at_column_ = 0;
    sgr_attribute_ = -1;
    region_top_ = region_bottom_ = 0;  // the restore reset it
    cursor_shown_ = true;
    shape_known_ = false;
}

void ScreenRenderer::add_private_mode(int mode, bool on_while_running, bool terminal_default) {
    modes_.push_back(PrivateMode{mode, on_while_running, terminal_default});
    restore_changed_ = true;
}

void ScreenRenderer::add_sequences(std::string_view set_up, std::string_view restore) {
    extra_set_up_ += set_up;
    extra_restore_ += restore;
    restore_changed_ = true;
}

std::string ScreenRenderer::set_up_bytes() const {
    // XTSAVE first, so that a terminal that knows it gets the user's own settings back.
    std::string out = "\x1b[?";
    for (std::size_t i = 0; i < modes_.size(); ++i) {
        if (i)
            out += ';';
        append_number(out, modes_[i].mode);
    }
    out += 's';
    for (const PrivateMode& m : modes_) {
        if (m.mode == 25)
            continue;  // the updates show and hide the cursor
        out += "\x1b[?";
        append_number(out, m.mode);
        out += m.on_while_running ? 'h' : 'l';
    }
    out += extra_set_up_;
    return out;
}

std::string ScreenRenderer::restore_bytes(bool update_may_be_open) const {
    std::string out = update_may_be_open && traits_.synchronized_updates ? "\x1b[?2026l" : "";
    if (region_ever_set_)
        out += "\x1b[r";
    // A way out that skips the console's restoration (a signal) must still
    // leave the label row blank, as every other way out does.
    if (label_attribute_ >= 0) {
        append_cup(out, height_, 1);
        out += sgr_[label_attribute_];
        out.append(static_cast<std::size_t>(shown_columns_), ' ');
    }
    // The terminal's own colours first: a line scrolled in takes them.
    out += "\x1b[0m";
    if (end_row_ <= rows_) {
        append_cup(out, end_row_, 1);
    } else {
        append_cup(out, rows_, 1);
        out += "\r\n";
    }
    // The defaults first: a terminal without XTRESTORE keeps these.
    for (const PrivateMode& m : modes_) {
        out += "\x1b[?";
        append_number(out, m.mode);
        out += m.terminal_default ? 'h' : 'l';
    }
    out += "\x1b[?";
    for (std::size_t i = 0; i < modes_.size(); ++i) {
        if (i)
            out += ';';
        append_number(out, modes_[i].mode);
    }
    out += 'r';
    if (shape_ever_set_ && traits_.linux_console) {
        out += "\x1b[?0c";
    } else if (shape_ever_set_) {
        out += "\x1b[";
        append_number(out, user_cursor_style_);
        out += " q";
    }
    out += extra_restore_;
    return out;
}

bool ScreenRenderer::take_restore_changed() {
    bool changed = restore_changed_;
    restore_changed_ = false;
    return changed;
}

bool ScreenRenderer::render(std::string& out, bool final) {
    const std::size_t start = out.size();
    if (traits_.synchronized_updates)
        out += "\x1b[?2026h";
    const std::size_t body = out.size();
    if (blank_outside_owed_)
        emit_blank_outside(out);
    emit_scrolls(out);
    emit_screen_erase(out);
    if (!final && cursor_touched_ && !cursor_.visible && cursor_shown_) {
        out += "\x1b[?25l";
        cursor_shown_ = false;
    }
    for (int r = 1; r <= shown_rows_; ++r)
        emit_row(out, r);
    if (beep_owed_) {
        out += '\a';
        beep_owed_ = false;
    }
    emit_cursor(out, final);
    if (const int end_row = row_below_text(); end_row != end_row_) {
        end_row_ = end_row;
        restore_changed_ = true;
    }
    if (const int label = label_row_attribute(); label != label_attribute_) {
        label_attribute_ = label;
        restore_changed_ = true;
    }
    if (out.size() == body) {
        out.resize(start);
        return false;
    }
    if (traits_.synchronized_updates)
        out += "\x1b[?2026l";
    return true;
}

void ScreenRenderer::emit_blank_outside(std::string& out) {
    blank_outside_owed_ = false;
    if (columns_ <= width_ && rows_ <= height_)
        return;
    out += "\x1b[0m";  // the terminal's own background, not the display's
    sgr_attribute_ = -1;
    if (columns_ > width_) {
        for (int r = 1; r <= shown_rows_; ++r) {
            move_to(out, r, width_ + 1);
            out += "\x1b[K";
        }
    }
    if (rows_ > height_) {
        move_to(out, height_ + 1, 1);
        out += "\x1b[J";
    }
}

void ScreenRenderer::emit_scrolls(std::string& out) {
    if (!scrolls_pay())
        scrolls_.clear();
    for (const Scroll& s : scrolls_) {
        int lines = s.bottom - s.top + 1;
        // A scroll of the whole window, or one partly off the terminal, is
        // left to the cell comparison.
        if (s.bottom > shown_rows_ || s.count >= lines)
            continue;
        if (region_top_ != s.top || region_bottom_ != s.bottom) {
            out += "\x1b[";
            append_number(out, s.top);
            out += ';';
            append_number(out, s.bottom);
            out += 'r';
            region_top_ = s.top;
            region_bottom_ = s.bottom;
            at_row_ = at_column_ = 1;  // DECSTBM homes the cursor
            if (!region_ever_set_) {
                region_ever_set_ = true;
                restore_changed_ = true;
            }
        }
        move_to(out, s.bottom, 1);
        // With bce the new lines come in already painted; the rest of the
        // terminal's width must keep its own background.
        bool painted = traits_.erase_fills && columns_ == width_;
        if (painted) {
            emit_attribute(out, s.attribute);
        } else if (sgr_attribute_ != -1 || columns_ != width_) {
            out += "\x1b[0m";
            sgr_attribute_ = -1;
        }
        out.append(static_cast<std::size_t>(s.count), '\n');
        Value incoming = painted ? blank_value(s.attribute) : unknown;
        for (int r = s.top; r <= s.bottom; ++r) {
            Value* row = &front_[index(r, 1)];
            if (r + s.count <= s.bottom)
                std::copy_n(&front_[index(r + s.count, 1)], width_, row);
            else
                std::fill_n(row, width_, incoming);
        }
    }
    scrolls_.clear();
}

// About the bytes that bring a row of the terminal from `from` to `to`: a
// move and a colour per run of changed cells, then its glyphs, or one erase
// for a run of blanks where erasing paints.
int ScreenRenderer::estimated_row_cost(const Value* to, const Value* from) const {
    int bytes = 0;
    for (int c = 0; c < shown_columns_;) {
        if (to[c] == from[c]) {
            ++c;
            continue;
        }
        int end = c;
        bool blanks = true;
        while (end < shown_columns_ && to[end] != from[end]) {
            blanks = blanks && is_blank(drawn(to[end]));
            ++end;
        }
        bytes += 6 + (traits_.erase_fills && blanks ? 4 : end - c);
        c = end;
    }
    return bytes;
}

bool ScreenRenderer::scrolls_pay() const {
    if (scrolls_.empty())
        return false;
    const Scroll& last = scrolls_.back();
    int count = 0;
    for (const Scroll& s : scrolls_) {
        if (s.top != last.top || s.bottom != last.bottom)
            return true;  // not one region: no estimate, scroll as asked
        count += s.count;
    }
    // The lines the scrolls bring in: painted blanks with bce, else unknown.
    const bool painted = traits_.erase_fills && columns_ == width_;
    std::vector<Value> incoming(static_cast<std::size_t>(width_),
                                painted ? blank_value(last.attribute) : unknown);
    int unscrolled = 0, scrolled = 8;  // the region, the move, the line feeds
    for (int r = last.top; r <= last.bottom; ++r) {
        const Value* to = &back_[index(r, 1)];
        unscrolled += estimated_row_cost(to, &front_[index(r, 1)]);
        scrolled += estimated_row_cost(to, r + count <= last.bottom ? &front_[index(r + count, 1)]
                                                                    : incoming.data());
    }
    return scrolled < unscrolled;
}

void ScreenRenderer::emit_screen_erase(std::string& out) {
    // ED reaches the whole terminal: only where the display covers it all.
    if (!traits_.erase_fills || shown_columns_ != columns_ || shown_rows_ != rows_)
        return;
    int changed_blanks[256] = {};
    int unchanged_blanks[256] = {};
    int unchanged = 0;
    for (int r = 1; r <= shown_rows_; ++r) {
        const Value* b = &back_[index(r, 1)];
        const Value* f = &front_[index(r, 1)];
        for (int c = 0; c < shown_columns_; ++c) {
            Value v = b[c];
            bool blank = v < untouched && (v & 0xFF) == 0x20;
            if (v == f[c]) {
                ++unchanged;
                if (blank)
                    ++unchanged_blanks[v >> 8];
            } else if (blank) {
                ++changed_blanks[v >> 8];
            }
        }
    }
    // An erase saves a byte per changed blank and costs one per unchanged
    // cell it wipes out that must then be drawn again.
    int best = -1, best_gain = 16;
    for (int a = 0; a < 256; ++a) {
        int gain = changed_blanks[a] - (unchanged - unchanged_blanks[a]);
        if (gain > best_gain) {
            best_gain = gain;
            best = a;
        }
    }
    if (best < 0)
        return;
    emit_attribute(out, static_cast<std::uint8_t>(best));
    out += "\x1b[2J";
    for (int r = 1; r <= shown_rows_; ++r)
        std::fill_n(&front_[index(r, 1)], shown_columns_,
                    blank_value(static_cast<std::uint8_t>(best)));
}

// What a cell shows once drawn: a never-drawn one is a blank in 0x07.
ScreenRenderer::Value ScreenRenderer::drawn(Value value) {
    return value >= untouched ? blank_value(0x07) : value;
}

bool ScreenRenderer::is_blank(Value value) { return (value & 0xFF) == 0x20; }

ScreenRenderer::RowDiff ScreenRenderer::row_diff(int row) {
    RowDiff d{&back_[index(row, 1)], &front_[index(row, 1)], row, 1, shown_columns_};
    while (d.first <= d.last && !d.differs(d.first))
        ++d.first;
    while (d.last >= d.first && !d.differs(d.last))
        --d.last;
    return d;
}

int ScreenRenderer::erasable_tail(RowDiff& d) const {
    // EL reaches the terminal's right edge: only where the display does too.
    const int n = shown_columns_;
    const Value tail_value = d.shown(n);
    if (!traits_.erase_fills || n != columns_ || !is_blank(tail_value))
        return 0;
    int tail = n;
    while (tail > d.first && d.shown(tail - 1) == tail_value)
        --tail;
    while (tail <= n && !d.differs(tail))
        ++tail;
    if (tail > n || d.last - tail + 1 <= 3)
        return 0;
    d.last = tail - 1;
    while (d.last >= d.first && !d.differs(d.last))
        --d.last;
    return tail;
}

bool ScreenRenderer::emit_erased_run(std::string& out, RowDiff& d, int& column) {
    const Value v = d.shown(column);
    if (!traits_.erase_fills || !is_blank(v))
        return false;
    int run = 1;
    while (column + run <= d.last && d.shown(column + run) == v)
        ++run;
    // ECH and the move past it cost about nine bytes; at the end, about five.
    if (run < (column + run - 1 == d.last ? 6 : 10))
        return false;
    move_to(out, d.row, column);
    emit_attribute(out, attribute_of(v));
    append_csi_count(out, run, 'X');
    d.settle(column, run);
    column += run;
    return true;
}

void ScreenRenderer::bridge_gap(std::string& out, const RowDiff& d, int column) {
    if (at_row_ != d.row || at_column_ <= 0 || at_column_ >= column)
        return;
    std::string move;
    append_move(move, d.row, column);
    std::size_t cost = 0;
    for (int c = at_column_; c < column; ++c) {
        if (d.differs(c) || attribute_of(d.shown(c)) != sgr_attribute_)
            return;
        cost += glyphs_.bytes(character_of(d.shown(c))).size();
        if (cost > move.size())
            return;
    }
    for (int c = at_column_; c < column; ++c)
        emit_glyph(out, d.shown(c));
    at_column_ = column;
}

int ScreenRenderer::emit_glyph_run(std::string& out, RowDiff& d, int column) {
    move_to(out, d.row, column);
    const std::uint8_t attribute = attribute_of(d.shown(column));
    emit_attribute(out, attribute);
    int end = column;
    do {
        emit_glyph(out, d.shown(end));
        d.settle(end, 1);
        ++end;
    } while (end <= d.last && d.differs(end) && attribute_of(d.shown(end)) == attribute &&
             !(traits_.erase_fills && is_blank(d.shown(end))));
    at_column_ += end - column;
    // Past the terminal's last column the cursor's place differs between
    // terminals: the next move is absolute.
    if (at_column_ > columns_)
        at_row_ = at_column_ = 0;
    return end;
}

void ScreenRenderer::emit_row(std::string& out, int row) {
    RowDiff d = row_diff(row);
    if (d.first > d.last)
        return;
    // A row that ends in blanks of one attribute ends with EL.
    const int tail = erasable_tail(d);
    for (int column = d.first; column <= d.last;) {
        if (!d.differs(column)) {
            ++column;
            continue;
        }
        if (emit_erased_run(out, d, column))
            continue;
        // Unchanged cells in between go out again when that is shorter than a move.
        bridge_gap(out, d, column);
        column = emit_glyph_run(out, d, column);
    }
    if (tail) {
        move_to(out, row, tail);
        emit_attribute(out, attribute_of(d.shown(tail)));
        out += "\x1b[K";
        d.settle(tail, shown_columns_ - tail + 1);
    }
}

void ScreenRenderer::emit_cursor(std::string& out, bool final) {
    if (!cursor_touched_)
        return;
    int row = std::clamp(cursor_.row, 1, shown_rows_);
    int column = std::clamp(cursor_.column, 1, shown_columns_);
    // For the last update the restore places the cursor.
    if (cursor_.visible && !final && (at_row_ != row || at_column_ != column))
        move_to(out, row, column);
    if (final || !cursor_.visible)
        return;  // the restore shows the user's cursor
    std::string shape = shape_bytes(cursor_.shape);
    if (!shape_known_ || shape_bytes(shape_) != shape) {
        out += shape;
        shape_ = cursor_.shape;
        shape_known_ = true;
        if (!shape_ever_set_) {
            shape_ever_set_ = true;
            restore_changed_ = true;
        }
    }
    if (!cursor_shown_) {
        out += "\x1b[?25h";
        cursor_shown_ = true;
    }
}

int ScreenRenderer::row_below_text() const {
    // The last row is the label row, which the way out blanks.
    for (int row = std::min(shown_rows_, height_ - 1); row >= 1; --row) {
        const Value* cells = &front_[index(row, 1)];
        for (int column = 0; column < shown_columns_; ++column) {
            const Value v = cells[column];
            if (v < untouched && !GlyphTable::blank(character_of(v)))
                return row + 1;
        }
    }
    return 1;
}

int ScreenRenderer::label_row_attribute() const {
    if (height_ > shown_rows_)
        return -1;
    const Value* cells = &front_[index(height_, 1)];
    for (int column = 0; column < shown_columns_; ++column) {
        const Value v = cells[column];
        if (v < untouched && !GlyphTable::blank(character_of(v)))
            return attribute_of(cells[0]);
    }
    return -1;
}

std::string ScreenRenderer::shape_bytes(CursorShape shape) const {
    int lines = shape.end_line >= shape.start_line ? shape.end_line - shape.start_line + 1 : 8;
    if (traits_.linux_console) {
        // The console's software cursor: 2 underline, 3 lower third, 4 lower
        // half, 5 two thirds, 6 full block.
        int size = lines <= 2 ? 2 : lines == 3 ? 3 : lines == 4 ? 4 : lines <= 6 ? 5 : 6;
        std::string s = "\x1b[?";
        append_number(s, size);
        s += 'c';
        return s;
    }
    // DECSCUSR has no half block: anything taller than an underline is a
    // block. Both blink, as the PC's cursor does.
    return lines <= 2 ? "\x1b[3 q" : "\x1b[1 q";
}

void ScreenRenderer::emit_attribute(std::string& out, std::uint8_t attribute) {
    if (sgr_attribute_ == attribute)
        return;
    out += sgr_[attribute];
    sgr_attribute_ = attribute;
}

void ScreenRenderer::emit_glyph(std::string& out, Value v) {
    out += glyphs_.bytes(character_of(v));
}

void ScreenRenderer::move_to(std::string& out, int row, int column) {
    if (at_row_ == row && at_column_ == column)
        return;
    append_move(out, row, column);
    at_row_ = row;
    at_column_ = column;
}

bool ScreenRenderer::vertical_move_stays_free(int row) const {
    // CUU and CUD stop at the scroll region's margins when they start inside it.
    if (region_top_ < 0)
        return false;  // after a resize the margins are not known
    const int top = region_top_ > 0 ? region_top_ : 1;
    const int bottom = region_bottom_ > 0 ? region_bottom_ : rows_;
    if (row < at_row_)
        return !(at_row_ >= top && row < top);
    return !(at_row_ <= bottom && row > bottom);
}

void ScreenRenderer::append_move(std::string& out, int row, int column) const {
    std::string best;
    append_cup(best, row, column);
    if (at_row_ > 0) {
        std::string alt;
        if (row == at_row_ + 1 && column == 1 && row <= rows_ &&
            at_row_ != (region_bottom_ > 0 ? region_bottom_ : rows_) && region_bottom_ >= 0) {
            alt = "\r\n";  // a line feed that cannot scroll: not on the region's last line
        } else if (row == at_row_ || vertical_move_stays_free(row)) {
            if (column == 1 && at_column_ != 1)
                alt = "\r";
            else if (column > at_column_)
                append_csi_count(alt, column - at_column_, 'C');
            else if (column == at_column_ - 1)
                alt = "\b";
            else if (column < at_column_)
                append_csi_count(alt, at_column_ - column, 'D');
            if (row != at_row_)
                append_csi_count(alt, std::abs(row - at_row_), row < at_row_ ? 'A' : 'B');
        }
        if (!alt.empty() && alt.size() < best.size())
            best = alt;
    }
    out += best;
}
