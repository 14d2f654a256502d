// The PC colour text display on a POSIX terminal (xterm-compatible terminals,
// tmux and screen, the Linux console), or headless when there is none.
//
// The console draws into cells in memory; present() brings the terminal up to
// date from them, in one write per update (wrapped in synchronized output,
// DEC mode 2026, where the terminal answers at start-up that it has it),
// sending only the cells that differ from what the terminal shows. Nothing is written before the
// first update that has something to show, and nothing at all without a terminal.
//
// How the PC display maps onto a terminal:
// - Geometry: 80 columns on a terminal of at least 80, 40 on one of 40 to 79;
//   25 rows, or 43 or 50 where the terminal has exactly that many. The display
//   sits in the terminal's top-left corner; on a terminal of 24 rows its row 25
//   (the label row) is not shown. Fewer than 40 columns or 24 rows cannot hold
//   it: usable() says so, and why. A terminal has no modes to switch: mode()
//   always reports the text mode of that geometry.
// - The first update takes the terminal over: XTSAVE of the private modes it
//   changes, autowrap off (the console wraps on its own), and the terminal's
//   area outside the display blanked once. No alternate screen: the last
//   screen stays visible after the end.
// - Cells: the PC character set as its CP437 glyphs in UTF-8 (ASCII stand-ins
//   where the locale is not UTF-8, or counts box drawing as wide); no cell byte
//   ever reaches the terminal as a control code. Colours by SGR, the full state
//   from 0 on each change: 24-bit PC colours where COLORTERM announces them,
//   else the 16 ANSI colours (bright foregrounds as 90-97), blink as SGR 5.
//   Runs of blanks are erased (ECH, EL, ED) only where the terminal paints
//   erased cells in the current background: terminfo says so (bce), or the
//   terminal says it is tmux (its secondary device attributes, type 84);
//   elsewhere they are drawn as blanks. The palette is never reprogrammed.
// - Window scrolls go out as scrolls of the terminal's scroll region, so the
//   label row never moves.
// - Cursor: DECTCEM to show and hide; DECSCUSR for its shape (underline for
//   the overwrite cursor, block for anything taller), ESC [ ? N c on the Linux
//   console (there the insert cursor is the lower half it is on a PC).
// - SIGWINCH (PosixTerminal::resized): the next present() repaints everything
//   from the cells, within the terminal's new size; width and height stay.
//   SIGCONT (PosixTerminal::continued): present() takes the terminal again,
//   sends the set-up again and repaints everything.
// - The start: the first cursor() asks the terminal where its cursor is,
//   what it is (secondary device attributes) and which cursor style it has
//   (DECRQSS for DECSCUSR), then for its primary device attributes, whose
//   answer ends the wait.
// - The end: release() sends the last update and the restore bytes in one
//   write, then gives the terminal back (PosixTerminal::give_back()). The
//   restore bytes are handed to PosixTerminal in advance, and again whenever
//   they change, so that a signal handler's give_back() sends them too: the
//   scroll region reset, SGR 0, the cursor at the start of the row below the
//   last text shown (so the shell never writes over it), each private mode's
//   default and then XTRESTORE (a terminal that knows XTSAVE gets the user's
//   own settings back), and the user's cursor style once the shape was
//   changed: the one the terminal answered, else DECSCUSR 0.
//
// The keyboard's modes (keypad application mode, DEC 1036 meta sends escape)
// join the same set-up and restore: the keyboard calls add_private_mode() and
// add_sequences() before the first update, and sends none of them itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/display.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/screen_renderer.h"

// The display's size on a terminal of columns x rows, and whether it fits.
struct DisplayGeometry {
    int width = 80;
    int height = 25;
    bool usable = true;
    std::string reason;  // one line, when not usable
};
DisplayGeometry display_geometry(int columns, int rows);

class PosixDisplay : public Display {
  public:
    // Sends the start-up queries and reads their answers, keeping any keys
    // that arrive with them. The keyboard owns the input stream, so it does both.
    using TerminalQuery = std::function<TerminalAnswers()>;

    // Reads the terminal's size and type; writes nothing.
    explicit PosixDisplay(PosixTerminal& terminal);

    // Whether the terminal can hold the display; otherwise why not, as one line.
    bool usable(std::string& reason) const;
    // No terminal: the cells live in memory only and nothing is shown.
    bool headless() const;

    // The start position comes from this query (see cursor()).
    void set_terminal_query(TerminalQuery query) { query_ = std::move(query); }
    // A private mode held in a state while the program runs, saved by XTSAVE
    // and put back at the end; and sequences with no saved state (ESC = / ESC >).
    void add_private_mode(int mode, bool on_while_running, bool terminal_default);
    void add_sequences(std::string_view set_up, std::string_view restore);
    // Someone else wrote to the terminal (a report on standard output): the
    // next update positions the cursor and sets the colours afresh.
    void forget_cursor_and_colours();

    DisplayMode mode() override;
    // There are no modes to switch: blanks the display in 0x07, the cursor homed.
    void set_mode(DisplayMode mode) override;

    // The first call reads the start position: the terminal is taken (raw
    // mode) and the queries run, when keys are read and TERM is set;
    // otherwise, or without an answer, row 1, column 1. The answer is clamped
    // to the display (tmux reports column 81 while a wrap is pending).
    CursorState cursor() override;
    void place_cursor(int row, int column) override;
    void show_cursor(CursorShape shape) override;
    void hide_cursor() override;

    void write_cells(int row, int column, const std::uint8_t* characters, std::size_t count,
                     std::uint8_t attribute) override;
    void scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute) override;
    void fill(int top, int left, int bottom, int right, std::uint8_t attribute) override;

    // Nothing to load: the PC colours are sent as colours, and a palette
    // programmed into the terminal would outlive the program.
    void load_palette() override {}
    // BEL, with the next update.
    void beep() override;

    void present() override;
    void release() override;
    Cell cell(int row, int column) override;

  private:
    void take_back_after_stop();
    void follow_resize();
    void publish_restore_bytes();

    PosixTerminal& terminal_;
    DisplayGeometry geometry_;
    ScreenRenderer renderer_;
    TerminalQuery query_;
    bool start_read_ = false;  // cursor() has read the start position
    bool taken_over_ = false;  // the set-up went out
    bool released_ = false;
};
