// The terminal display on a pseudo-terminal: what it sends at the take-over,
// on each update and at the end, and what it never sends.
#include "platform/posix/posix_display.h"

#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/posix/posix_terminal.h"
#include "tests/support/printers.h"
#include "tests/support/pseudo_terminal.h"

using namespace std::chrono_literals;

namespace {

// Compares the flags and control characters field by field; comparing the whole struct would also
// take in padding bytes. Line speeds are not compared.
bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

termios settings_of(int fd) {
    termios t{};
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. On
    // failure the zeroed struct is returned.
    EXPECT_EQ(tcgetattr(fd, &t), 0);
    return t;
}

// As start-up does: the terminal's answers first (where a query is set).
void draw_something(PosixDisplay& display) {
    display.cursor();
    display.fill(1, 1, 25, 80, 0x1F);
    const std::uint8_t text[] = "Hello";
    // The length of 5 leaves out the array's closing null. The text fills columns 3 to 7, so the
    // cursor set next stands just after it.
    display.write_cells(2, 3, text, 5, 0x1F);
    display.place_cursor(2, 8);
    display.show_cursor(overwrite_cursor);
}

// Saves private modes 7 (automatic wrap) and 25 (cursor visible), then turns wrap off. In the
// other order the save would record wrap as already off.
constexpr std::string_view set_up = "\x1b[?7;25s\x1b[?7l";
// After the colours and the cursor's move below the text: the modes.
constexpr std::string_view restore_end = "\x1b[?7h\x1b[?25h\x1b[?7;25r";

bool starts_with(std::string_view s, std::string_view prefix) {
    // substr shortens itself to what is there, so a text shorter than the prefix compares unequal
    // instead of being read past its end.
    return s.substr(0, prefix.size()) == prefix;
}
bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

// Everything written to a pipe until its last writer closes it; closes it.
std::string read_to_end(int fd) {
    std::string written;
    char buffer[256];
    ssize_t n;
    // read returns 0 only once all write ends are closed, so a caller must close its own copy
    // first or this loop never finishes.
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        written.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return written;
}

// The exit code of a child that exited, or -1.
int exit_status_of(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit code, and -1 keeps it from passing for a success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The display on an 80x25 pseudo-terminal of a terminal that has everything
// (TERM=xterm-256color, and it answers that it synchronizes updates), with
// the settings it had before anything took it.
class DisplayOnTerminal : public ::testing::Test {
  protected:
    // The body runs after the members below are built, so the display is ready to take the query.
    // The answer 2 reports the synchronized update mode as known and currently reset, which is
    // enough for the display to use it.
    DisplayOnTerminal() {
        display.set_terminal_query([] {
            TerminalAnswers answers;
            answers.synchronized_updates = 2;
            return answers;
        });
    }
    // The order of these members matters, as they are built from top to bottom: TERM is set before
    // the display exists, and the settings are read before the terminal object can change them.
    // They are destroyed in reverse.
    ScopedEnv term{"TERM", "xterm-256color"};
    PseudoTerminal pty{80, 25};
    termios before = settings_of(pty.slave());
    PosixTerminal terminal{pty.slave(), pty.slave()};
    PosixDisplay display{terminal};
};

}  // namespace

TEST(DisplayGeometry, FollowsTheTerminalsSize) {
    struct Case {
        int columns, rows, width, height;
        bool usable;
    };
    // The width drops to 40 as soon as 80 columns do not fit, so 79 gives 40. Heights of 43 and 50
    // are taken when they match exactly, while 44 and 60 rows fall back to 25. The last two cases
    // still yield a size but are marked unusable.
    const Case cases[] = {
        {80, 25, 80, 25, true},  {132, 60, 80, 25, true},  // larger: the top-left corner
        {79, 25, 40, 25, true},  {40, 24, 40, 25, true},   // 24 rows: the label row is off-screen
        {80, 43, 80, 43, true},  {80, 50, 80, 50, true},  {80, 44, 80, 25, true},
        {39, 25, 40, 25, false}, {80, 23, 80, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        DisplayGeometry g = display_geometry(c.columns, c.rows);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_EQ(g.usable, c.usable);
        // A reason is present exactly when the size is unusable, and it has to fit on one line.
        EXPECT_EQ(g.reason.empty(), c.usable);
        EXPECT_EQ(g.reason.find('\n'), std::string::npos);
    }
}

TEST(PosixDisplay, ATooSmallTerminalSaysWhy) {
    // Both 30 columns and 20 rows are too few; the message expected below names the columns.
    PseudoTerminal pty(30, 20);
    PosixTerminal terminal(pty.slave(), pty.slave());
    PosixDisplay display(terminal);
    std::string reason;
    EXPECT_FALSE(display.usable(reason));
    EXPECT_EQ(reason, "the terminal has 30 columns; the display needs at least 40");
    // Asking whether the display is usable must send nothing to the terminal.
    EXPECT_EQ(pty.read_output(50ms), "");
}

TEST(PosixDisplay, ATerminalThatCannotPlaceItsCursorSaysWhy) {
    // A compiled entry with no cursor addressing, beside the system's database.
    char folder[] = "/tmp/terminfo-XXXXXX";
    // mkdtemp writes the chosen name over the X's, which is why folder is a writable array and not
    // a pointer to a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string source = std::string(folder) + "/lines.src";
    if (FILE* f = std::fopen(source.c_str(), "w")) {
        // The entry has wrap, a size, a bell, carriage return and line feed but no cup, the
        // capability that moves the cursor.
        std::fputs("lines-only|a terminal that writes lines,\n\tam, cols#80, lines#25, bel=^G, "
                   "cr=\\r, ind=\\n,\n",
                   f);
        std::fclose(f);
    }
    const std::string compile = "tic -x -o " + std::string(folder) + " " + source;
    ASSERT_EQ(std::system(compile.c_str()), 0);
    // Makes the terminfo library look in the new folder for the rest of the test.
    ScopedEnv database("TERMINFO", folder);

    struct Case {
        const char* term;  // nullptr: unset
        bool usable;
    };
    const Case cases[] = {
        {"dumb", false},
        {"lines-only", false},
        {"xterm-256color", true},
        {"no-such-terminal", true},  // unknown: the usual xterm-compatible terminal
        {nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term ? c.term : "TERM unset");
        ScopedEnv term("TERM", c.term);
        PseudoTerminal pty(80, 25);
        PosixTerminal terminal(pty.slave(), pty.slave());
        PosixDisplay display(terminal);
        std::string reason;
        EXPECT_EQ(display.usable(reason), c.usable);
        if (!c.usable) {
            // c.term is not null here, since the case with TERM unset is a usable one.
            EXPECT_EQ(reason, "the terminal (TERM=" + std::string(c.term) +
                                  ") cannot place its cursor; the display needs one that can");
        }
        EXPECT_EQ(pty.read_output(20ms), "");
    }
    EXPECT_EQ(std::system(("rm -rf " + std::string(folder)).c_str()), 0);
}

TEST_F(DisplayOnTerminal, TakesOverSavingModesAndPutsThemBack) {
    // Reading the mode draws nothing, so the present after it still has nothing to send.
    EXPECT_EQ(display.mode(), (DisplayMode{true, 80, 25}));
    display.present();
    EXPECT_EQ(pty.read_output(50ms), "") << "nothing drawn, nothing sent";

    draw_something(display);
    display.present();
    // ESC [ ? 2026 l closes a synchronized update, so the text read up to it holds one whole
    // update.
    std::string first = pty.read_output(1s, "\x1b[?2026l");
    EXPECT_TRUE(starts_with(first, std::string(set_up) + "\x1b[?2026h")) << first;
    EXPECT_TRUE(contains(first, "Hello"));
    EXPECT_TRUE(contains(first, "\x1b[3 q"));      // the overwrite cursor: underline
    EXPECT_FALSE(contains(first, "\x1b[?1049h"));  // never the alternate screen
    EXPECT_FALSE(same_settings(settings_of(pty.slave()), before));  // raw while running

    display.present();
    EXPECT_EQ(pty.read_output(50ms), "") << "no change, no bytes";

    const std::uint8_t more[] = "!";
    // The cursor already stands at column 8 in the same colour, and printing one character moves
    // it to column 9, where the next call wants it. So the update below needs neither a move nor a
    // colour.
    display.write_cells(2, 8, more, 1, 0x1F);
    display.place_cursor(2, 9);
    display.present();
    std::string update = pty.read_output(1s, "\x1b[?2026l");
    EXPECT_EQ(update, "\x1b[?2026h!\x1b[?2026l");  // only what changed

    // Moves the console's cursor away to show that release goes by the text instead: the last text
    // is on row 2, so the terminal's cursor ends on row 3.
    display.place_cursor(3, 1);
    display.release();
    std::string last = pty.read_output(1s, "\x1b[0 q");
    EXPECT_TRUE(contains(last, "\x1b[0m\x1b[3H"));  // below the last text, whatever the console did
    EXPECT_TRUE(contains(last, restore_end));
    EXPECT_TRUE(contains(last, "\x1b[0 q"));  // the user's cursor shape
    // The defaults come before XTRESTORE, which a terminal that saved gets back.
    EXPECT_LT(last.find("\x1b[?7h"), last.find("\x1b[?7;25r"));
    EXPECT_TRUE(same_settings(settings_of(pty.slave()), before));

    // A second release and a present after it must do nothing, or they would disturb a terminal
    // that has been handed back.
    display.release();
    display.present();
    EXPECT_EQ(pty.read_output(50ms), "") << "released once";
}

TEST_F(DisplayOnTerminal, ReleaseShowsCellsNeverPresented) {
    draw_something(display);
    // Nothing was presented, so release itself has to take the terminal, draw the cells and put
    // the modes back in one go.
    display.release();  // an end with no wait before it
    std::string all = pty.read_output(1s, "\x1b[?7;25r");
    EXPECT_TRUE(starts_with(all, set_up)) << all;
    EXPECT_TRUE(contains(all, "Hello"));
    EXPECT_TRUE(contains(all, restore_end));
}

TEST_F(DisplayOnTerminal, HandsTheRestoreBytesToTheTerminalForItsSignalHandlers) {
    draw_something(display);
    display.present();
    pty.read_output(1s, "\x1b[?2026l");
    // Only the terminal object is called, without the display, so the restore bytes must have been
    // handed over beforehand.
    terminal.give_back();  // what a SIGTERM handler does
    std::string restore = pty.read_output(1s, "\x1b[0 q");
    // The closing sequence is sent although the last update was complete, as a signal may come in
    // the middle of one.
    EXPECT_TRUE(starts_with(restore, "\x1b[?2026l"));  // an update cut short is closed
    EXPECT_TRUE(contains(restore, restore_end));
    EXPECT_TRUE(contains(restore, "\x1b[0 q"));
}

TEST_F(DisplayOnTerminal, AfterAStopTakesTheTerminalAgainAndRepaints) {
    draw_something(display);
    display.present();
    pty.read_output(1s, "\x1b[?2026l");
    terminal.give_back();  // SIGTSTP
    // Takes the restore bytes out of the way, so that the next read starts with the repaint.
    pty.read_output(1s, "\x1b[0 q");
    EXPECT_TRUE(same_settings(settings_of(pty.slave()), before));
    // Setting the flag does nothing by itself; the next present acts on it.
    terminal.continued = true;  // SIGCONT
    // No cell has changed since the last present, yet everything must go out again, because other
    // programs may have written to the screen during the stop.
    display.present();
    std::string again = pty.read_output(1s, "\x1b[?2026l");
    EXPECT_TRUE(starts_with(again, set_up)) << again;
    EXPECT_TRUE(contains(again, "Hello"));
    EXPECT_TRUE(contains(again, "\x1b[3 q"));
    EXPECT_FALSE(same_settings(settings_of(pty.slave()), before));
    display.release();
}

TEST_F(DisplayOnTerminal, AfterAStopBeforeDrawingTakesTheTerminalAgainAndSendsNothing) {
    // Replaces the fixture's query with one that gets no answer.
    display.set_terminal_query([] { return TerminalAnswers{}; });
    display.cursor();      // raw mode for the answer
    terminal.give_back();  // SIGTSTP
    EXPECT_TRUE(same_settings(settings_of(pty.slave()), before));
    terminal.continued = true;  // SIGCONT
    // Raw mode has to come back because the display held it before the stop, but with nothing
    // drawn there is no set-up or picture to send.
    display.present();
    EXPECT_FALSE(same_settings(settings_of(pty.slave()), before));
    EXPECT_EQ(pty.read_output(50ms), "");
    display.release();
    EXPECT_TRUE(same_settings(settings_of(pty.slave()), before));
}

TEST_F(DisplayOnTerminal, AfterAResizeRepaintsWithinTheNewSizeKeepingItsOwn) {
    draw_something(display);
    display.present();
    pty.read_output(1s, "\x1b[?2026l");
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    // Resizing from the master side changes the size the slave reports; the flag set below tells
    // the display to look at it.
    ASSERT_EQ(ioctl(pty.master(), TIOCSWINSZ, &size), 0);
    terminal.resized = true;  // SIGWINCH
    display.present();
    std::string repaint = pty.read_output(1s, "\x1b[?2026l");
    EXPECT_TRUE(contains(repaint, "Hello"));
    // Column 81 is the first one right of the 80-column picture, and ESC [ K erases from there to
    // the end of the line.
    EXPECT_TRUE(contains(repaint, "\x1b[1;81H\x1b[K"));  // the new area beside it blanked
    EXPECT_EQ(display.mode(), (DisplayMode{true, 80, 25}));
    display.release();
}

TEST_F(DisplayOnTerminal, ReadsTheStartPositionOnceWithTheTerminalTaken) {
    int queries = 0;
    bool raw_during_query = false;
    display.set_terminal_query([&] {
        ++queries;
        // Both flags have to be off: with ECHO the terminal's answer would show on the screen, and
        // with ICANON it would be held back until a newline.
        raw_during_query = (settings_of(pty.slave()).c_lflag & (ICANON | ECHO)) == 0;
        // Column 81 does not exist on an 80-column screen, so the start column expected below is
        // 80.
        return TerminalAnswers{std::pair{7, 81}};  // tmux while a wrap is pending
    });
    CursorState start = display.cursor();
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(raw_during_query);
    EXPECT_EQ(start.row, 7);
    EXPECT_EQ(start.column, 80);
    EXPECT_FALSE(start.shape_valid);
    // The position is kept from the first call, so the query count stays at 1.
    display.cursor();
    EXPECT_EQ(queries, 1);
    display.release();
}

TEST(PosixDisplay, FollowsWhatTheTerminalSaysItIs) {
    struct Case {
        const char* name;
        // In the order the cases give them: start position, terminal type, cursor style and the
        // report on synchronized updates, with -1 where nothing was reported.
        TerminalAnswers answers;
        bool erases;            // a screen of blue blanks goes out as one erase
        const char* end_shape;  // the shape the restore gives back
        bool brackets;          // the update between ESC [ ? 2026 h and l
    };
    const std::pair start{1, 1};
    // Type 84 makes blank areas go out as an erase even though terminfo does not promise it. A
    // reported style of 6 comes back at the end as ESC [ 6 q, otherwise the default shape 0 is
    // set. Of the mode reports, 1 and 2 turn the brackets on, while 0, 4 and -1 leave them off.
    const Case cases[] = {
        {"tmux (84), no cursor style, no mode report",
         {start, 84, -1, -1},
         true,
         "\x1b[0 q",
         false},
        {"another terminal, a steady bar", {start, 41, 6, -1}, false, "\x1b[6 q", false},
        {"synchronized updates set", {start, 41, -1, 1}, false, "\x1b[0 q", true},
        {"synchronized updates reset", {start, 41, -1, 2}, false, "\x1b[0 q", true},
        {"the mode not known (libvterm)", {start, 41, -1, 0}, false, "\x1b[0 q", false},
        {"the mode permanently reset", {start, 41, -1, 4}, false, "\x1b[0 q", false},
        {"no answer", {}, false, "\x1b[0 q", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv term("TERM", "tmux-256color");  // its terminfo has no bce
        PseudoTerminal pty(80, 25);
        PosixTerminal terminal(pty.slave(), pty.slave());
        PosixDisplay display(terminal);
        display.set_terminal_query([&] { return c.answers; });
        display.cursor();
        draw_something(display);
        display.present();
        // Reads for a fixed time with no end marker, because some cases never send the closing
        // bracket.
        std::string first = pty.read_output(200ms);
        EXPECT_EQ(contains(first, "\x1b[2J"), c.erases) << first;
        EXPECT_EQ(contains(first, "\x1b[?2026h"), c.brackets) << first;
        EXPECT_EQ(first.ends_with("\x1b[?2026l"), c.brackets) << first;
        display.release();
        std::string last = pty.read_output(1s, "\x1b[?7;25r");
        EXPECT_TRUE(contains(last, c.end_shape)) << last;
    }
}

TEST(PosixDisplay, AsksNoStartPositionWhereNoAnswerCanCome) {
    struct Case {
        const char* name;
        const char* term;
        bool keys;
        bool answers;
    };
    const Case cases[] = {
        {"TERM unset", nullptr, true, true},
        {"standard input redirected", "xterm-256color", false, true},
        {"no answer", "xterm-256color", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv term("TERM", c.term);
        PseudoTerminal pty(80, 25);
        // A descriptor of -1 stands for having no terminal to read keys or answers from.
        PosixTerminal terminal(c.keys ? pty.slave() : -1, pty.slave());
        PosixDisplay display(terminal);
        int queries = 0;
        display.set_terminal_query([&] {
            ++queries;
            if (c.answers)
                return TerminalAnswers{std::pair{10, 10}};
            return TerminalAnswers{};
        });
        CursorState start = display.cursor();
        // Where an answer is on offer the query must not even be made; if it were, the start would
        // show as (10, 10). In the last case it is made once and brings nothing, and the start
        // falls back to (1, 1).
        EXPECT_EQ(queries, c.answers ? 0 : 1);
        EXPECT_EQ(start.row, 1);
        EXPECT_EQ(start.column, 1);
        display.release();
    }
}

TEST_F(DisplayOnTerminal, AddsTheKeyboardsModesToTheSetUpAndTheRestore) {
    // Mode 1036 is to be on while the display runs and off afterwards. These calls come before any
    // drawing, since the set-up goes out with the first update.
    display.add_private_mode(1036, true, false);
    display.add_sequences("\x1b=", "\x1b>");
    draw_something(display);
    display.present();
    std::string first = pty.read_output(1s, "\x1b[?2026l");
    // One save covers all three modes before any of them is changed; wrap off, mode 1036 and the
    // added sequence follow in that order.
    EXPECT_TRUE(starts_with(first, "\x1b[?7;25;1036s\x1b[?7l\x1b[?1036h\x1b=")) << first;
    display.release();
    std::string last = pty.read_output(1s, "\x1b>");
    EXPECT_TRUE(contains(last, "\x1b[?1036l\x1b[?7;25;1036r")) << last;
}

TEST(PosixDisplay, WithoutATerminalRunsHeadlessAndWritesNothing) {
    // A child whose standard input and output are both redirected.
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    pid_t child = fork();
    // A failed EXPECT in the child would not reach the parent's results, so the child reports
    // through its exit code: 1 if the pipe fails, 2 if the check does. It leaves by _exit, which
    // runs none of the exit handlers or buffer flushes copied from the parent.
    if (child == 0) {
        int none[2];
        if (pipe(none) != 0)
            _exit(1);
        dup2(none[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        setenv("TERM", "xterm-256color", 1);
        // Built without descriptors, the terminal goes by the process's own standard streams,
        // which is why they are redirected in a child first.
        PosixTerminal terminal;
        PosixDisplay display(terminal);
        bool asked = false;
        display.set_terminal_query([&] {
            asked = true;
            return TerminalAnswers{};
        });
        CursorState start = display.cursor();
        draw_something(display);
        display.beep();
        display.present();
        // Drawing without a terminal still fills the cells: row 2, column 3 holds the H of Hello.
        Cell kept = display.cell(2, 3);
        display.release();
        bool ok = display.headless() && !asked && start.row == 1 && start.column == 1 &&
                  kept == (Cell{'H', 0x1F}) && display.mode() == (DisplayMode{true, 80, 25});
        _exit(ok ? 0 : 2);
    }
    // The parent's copy of the write end has to go, or read_to_end would wait for ever.
    close(output[1]);
    const std::string written = read_to_end(output[0]);
    EXPECT_EQ(exit_status_of(child), 0);
    EXPECT_EQ(written, "");
}

TEST(PosixDisplay, WithStandardOutputRedirectedDrawsOnStandardInputsTerminalOnly) {
    PseudoTerminal pty(80, 25);
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    pid_t child = fork();
    if (child == 0) {
        // Standard input is now the only one of the two streams that leads to a terminal.
        dup2(pty.slave(), STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        setenv("TERM", "xterm-256color", 1);
        PosixTerminal terminal;
        PosixDisplay display(terminal);
        draw_something(display);
        display.present();
        display.release();
        // An exit code of 2 means the display took itself for headless although standard input is
        // a terminal.
        _exit(display.headless() ? 2 : 0);
    }
    close(output[1]);
    // The terminal's output is collected before the child is waited for, so the child cannot get
    // stuck on a full buffer.
    std::string on_terminal = pty.read_output(2s, "\x1b[0 q");
    const std::string written = read_to_end(output[0]);
    EXPECT_EQ(exit_status_of(child), 0);
    EXPECT_EQ(written, "");  // the redirected output gets no escape sequence
    EXPECT_TRUE(contains(on_terminal, "Hello"));
    EXPECT_TRUE(contains(on_terminal, restore_end));
}
