// Counts the bytes a program writes to its terminal over one scripted run of
// the calculator (Enter, "27" Enter, Enter), under a pseudo-terminal of 80x25
// with TERM=xterm-256color and no COLORTERM (the 16-colour mode). The tool
// plays the terminal: it answers the cursor-position and device-attributes
// queries (and the question about synchronized updates: xterm's terminal
// does not know the mode, tmux does not answer), and types each key once the
// program has gone quiet.
//
//   pty_bytes [OPTIONS] PROGRAM [RECORD]
//                                runs PROGRAM, prints the byte counts, and
//                                writes every byte it sent to RECORD
//   pty_bytes --bound            prints the lower bound for the content of
//                                the three screens
//
// Options: --term NAME (the TERM the program gets); --tmux (the terminal
// answers the secondary device attributes as tmux 3.3 does, >84;0;0c);
// --harder (the session types 20 invalid lines, "abc" Enter, at the value
// prompt before 27: "Redo from start" and the window scrolling), which also
// prints the ideal diff of the session beside the bytes sent (below);
// --lines (with --harder: each invalid line arrives in one write, "abc\r",
// as a paste or a fast typist sends it);
// --total (prints only the total, or the total and the ideal, on one line).
//
// The ideal diff replays the bytes into a terminal emulator and takes the
// screens after each phase of the session (the program quiet after a key);
// between two screens it counts what the fewest
// bytes to go from one to the other would be: a scroll of the window's
// region where the new screen is the old one moved up (the region set once,
// a move to its last row, a line feed per line), then for every run of
// changed cells the shortest cursor move, one full SGR state per change of
// colour, the glyphs, ECH for a long run of blanks and EL for blanks to the
// end of a row (the terminal erases in the current colour), and a move to
// where the cursor waits. The bytes around the updates (the queries, the
// set-up, the restore) and the cursor's shape and visibility inside them are
// counted as the program sent them; no synchronized-update brackets.
//
// The bound: the three screens as the run leaves them, each drawn after one
// erase in its background, with the fewest bytes the terminal needs: every
// character that differs from the erased screen, one cursor move per run of
// such characters (the shortest form), one colour change (the full SGR state)
// per change of attribute, and the cursor shown and hidden at each wait.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calculator/screen_texts.h"
#include "platform/posix/screen_renderer.h"
#include "tests/support/terminal_answers.h"
#include "tests/support/terminal_emulator.h"

namespace {

// ---- the lower bound --------------------------------------------------------

struct Span {
    int row, column;
    std::string_view text;
    std::uint8_t attribute;
};

struct Screen {
    const char* name;
    std::uint8_t erased;      // the attribute clear_screen blanks it in
    std::vector<Span> spans;  // what is drawn on it, in drawing order
    int waits;                // Enter waits and typed keys shown on it
};

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

int cup_length(int row, int column) {
    if (row == 1 && column == 1)
        return 3;  // ESC [ H
    if (column == 1)
        return 3 + digits(row);               // ESC [ r H
    return 4 + digits(row) + digits(column);  // ESC [ r ; c H
}

// Bytes for one screen: the erase, then each span's visible characters.
int screen_bound(const Screen& s, bool print) {
    int bytes = static_cast<int>(sgr_sequence(s.erased, false).size()) + 4;  // SGR, ESC [ 2 J
    int at_row = 0, at_column = 0;
    int sgr = s.erased;
    const int erased_background = s.erased >> 4 & 7;
    for (const Span& span : s.spans) {
        // Blanks on the erased background at a span's ends look erased already;
        // inside it they cost less than a move.
        std::size_t first = 0, last = span.text.size();
        if ((span.attribute >> 4 & 7) == erased_background) {
            while (first < last && span.text[first] == ' ')
                ++first;
            while (last > first && span.text[last - 1] == ' ')
                --last;
        }
        if (first == last)
            continue;
        int column = span.column + static_cast<int>(first);
        if (at_row != span.row || at_column != column)
            bytes += (at_row + 1 == span.row && column == 1 && at_row > 0)
                         ? 2  // CR LF
                         : cup_length(span.row, column);
        if (sgr != span.attribute) {
            bytes += static_cast<int>(sgr_sequence(span.attribute, false).size());
            sgr = span.attribute;
        }
        bytes += static_cast<int>(last - first);
        at_row = span.row;
        at_column = span.column + static_cast<int>(last);
    }
    bytes += s.waits * 12;  // ESC [ ? 2 5 h at the wait, ESC [ ? 2 5 l after it
    if (print)
        std::printf("  %-18s %4d bytes\n", s.name, bytes);
    return bytes;
}

int content_bound(bool print) {
    using namespace screen_texts;
    const std::string prompt = std::string(first_enter_wait) + "? ";
    const std::string result = " 2.999999972060323 ";
    const std::string second = std::string(second_enter_wait) + "? ";
    // clang-format off
    const Screen screens[] = {
        {"title screen", 0x07,
         {{1, 1, title_line_1, 0x1F}, {2, 1, title_line_2, 0x1F}, {3, 1, title_line_3, 0x1F},
          {5, 1, prompt, 0x0F}},
         1},
        {"calculation screen", 0x0F,
         {{1, 1, value_prompt, 0x0C}, {1, 15, "27", 0x0C}, {2, 1, result_label, 0x8E},
          {2, 18, result, 0x0F}, {3, 1, second, 0x0F}},
         3},  // the prompt, and the two typed digits
        {"closing screen", 0x0F,
         {{1, 1, closing_line_1, 0x03}, {2, 1, node_1_line, 0x03}, {3, 1, node_2_line, 0x03},
          {5, 1, thanks_line_1, 0x0F}, {6, 1, thanks_line_2, 0x0F},
          {12, 1, farewell_first, 0x05}, {12, 36, farewell_second, 0x0F}},
         0},
    };
    // clang-format on
    int total = 0;
    for (const Screen& s : screens)
        total += screen_bound(s, print);
    if (print)
        std::printf("  %-18s %4d bytes\n", "content bound", total);
    return total;
}

// ---- the ideal diff ---------------------------------------------------------

// A cell as the terminal holds it. A blank's foreground counts too: a
// terminal draws the cursor over a cell in that colour.
struct Look {
    char32_t character;
    int foreground, background;
    bool blink;
    bool operator==(const Look& o) const = default;
};

using Shown = std::vector<Look>;  // rows x 80, row-major

constexpr int screen_columns = 80, screen_rows = 25, window_rows = 24;

Shown shown(const TerminalEmulator& e) {
    Shown cells;
    for (int r = 1; r <= screen_rows; ++r)
        for (int c = 1; c <= screen_columns; ++c) {
            EmulatedCell cell = e.cell(r, c);
            cells.push_back({cell.character, cell.foreground, cell.background, cell.blink});
        }
    return cells;
}

int utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The full SGR state, as the display sends it: ESC [ 0 ; [5 ;] fg ; bg m.
int sgr_length(const Look& l) { return 10 + (l.blink ? 2 : 0); }

struct Pen {
    int row = 0, column = 0;  // 0: not known
    Look colours{U' ', -2, -2, false};
    bool known = false;
};

int csi_count_length(int n) { return n == 1 ? 3 : 3 + digits(n); }  // ESC [ n A and the like

int move_cost(const Pen& pen, int row, int column) {
    const int cup = cup_length(row, column);
    if (pen.row == 0)
        return cup;
    if (pen.row == row && pen.column == column)
        return 0;
    // Across: CR to the first column, else CUF or CUB (BS for one back).
    int across = 0;
    if (column == 1 && pen.column != 1)
        across = 1;
    else if (column != pen.column)
        across = column == pen.column - 1 ? 1 : csi_count_length(std::abs(column - pen.column));
    // Up or down: CUU, CUD, or line feeds to the first column that cannot
    // scroll (not past the window's last row).
    int vertical = 0;
    if (row < pen.row) {
        vertical = csi_count_length(pen.row - row);
    } else if (row > pen.row) {
        vertical = csi_count_length(row - pen.row);
        if (column == 1 && (pen.row >= window_rows || row <= window_rows))
            vertical = std::min(vertical, row - pen.row);  // CR, then LFs
    }
    return std::min(cup, across + vertical);
}

bool same_colours(const Pen& pen, const Look& l) {
    return pen.known && pen.colours.foreground == l.foreground &&
           pen.colours.background == l.background && pen.colours.blink == l.blink;
}

void take_colours(Pen& pen, const Look& l, int& bytes) {
    if (same_colours(pen, l))
        return;
    bytes += sgr_length(l);
    pen.colours = l;
    pen.known = true;
}

// The fewest bytes that bring one row from `from` to `to`.
int row_cost(Pen& pen, int row, const Look* from, const Look* to) {
    int bytes = 0;
    int c = 0;
    while (c < screen_columns) {
        if (from[c] == to[c]) {
            ++c;
            continue;
        }
        // Blanks to the end of the row: EL.
        int blanks = 0;
        while (c + blanks < screen_columns && to[c + blanks].character == U' ' &&
               to[c + blanks].background == to[c].background)
            ++blanks;
        if (blanks > 0 && c + blanks == screen_columns && blanks > 3) {
            bytes += move_cost(pen, row, c + 1);
            take_colours(pen, to[c], bytes);
            bytes += 3;
            pen.row = row;
            pen.column = c + 1;
            break;
        }
        if (blanks >= 8) {  // ECH, the cursor stays
            bytes += move_cost(pen, row, c + 1);
            take_colours(pen, to[c], bytes);
            bytes += 3 + digits(blanks);
            pen.row = row;
            pen.column = c + 1;
            c += blanks;
            continue;
        }
        // A short gap of unchanged cells in the pen's colours costs less drawn than moved.
        if (pen.row == row && pen.column - 1 < c && pen.column > 0) {
            int gap = 0;
            bool bridge = true;
            for (int g = pen.column - 1; g < c; ++g) {
                if (!same_colours(pen, to[g]))
                    bridge = false;
                gap += utf8_length(to[g].character);
            }
            if (bridge && gap < move_cost(pen, row, c + 1)) {
                bytes += gap;
                pen.column = c + 1;
            }
        }
        bytes += move_cost(pen, row, c + 1);
        take_colours(pen, to[c], bytes);
        bytes += utf8_length(to[c].character);
        pen.row = row;
        pen.column = c + 2;
        ++c;
    }
    return bytes;
}

int screen_cost(Pen& pen, const Shown& from, const Shown& to) {
    int bytes = 0;
    for (int r = 0; r < screen_rows; ++r)
        bytes += row_cost(pen, r + 1, &from[r * screen_columns], &to[r * screen_columns]);
    return bytes;
}

// The old window moved up by `lines`, the lines coming in blank in `colours`.
Shown scrolled(const Shown& from, int lines, const Look& colours) {
    Shown moved = from;
    for (int r = 0; r < window_rows; ++r)
        for (int c = 0; c < screen_columns; ++c)
            moved[r * screen_columns + c] =
                r + lines < window_rows ? from[(r + lines) * screen_columns + c]
                                        : Look{U' ', colours.foreground, colours.background, false};
    return moved;
}

struct Ideal {
    bool region_set = false;
    Pen pen;
    Shown screen = Shown(screen_columns * screen_rows, Look{U' ', -1, -1, false});

    // The content bytes of one update that brings the terminal to `to`,
    // its cursor waiting at (row, column) when shown.
    int update(const Shown& to, bool cursor_shown, int row, int column) {
        Pen plain_pen = pen;
        int best = screen_cost(plain_pen, screen, to);
        Pen best_pen = plain_pen;
        bool scrolled_best = false;
        for (int lines = 1; lines < window_rows; ++lines) {
            Pen p = pen;
            int bytes = region_set ? 0 : 8;  // ESC [ 1 ; 2 4 r, which homes the cursor
            if (!region_set)
                p.row = p.column = 1;
            bytes += move_cost(p, window_rows, 1) + lines;
            p.row = window_rows;
            p.column = 1;
            const Look incoming = p.known ? p.colours : Look{U' ', -1, -1, false};
            bytes += screen_cost(p, scrolled(screen, lines, incoming), to);
            if (bytes < best) {
                best = bytes;
                best_pen = p;
                scrolled_best = true;
            }
        }
        // ED in the colour of the most blanks, then what differs from it.
        std::vector<std::pair<Look, int>> blanks;
        for (const Look& l : to) {
            if (l.character != U' ')
                continue;
            auto it = std::find_if(blanks.begin(), blanks.end(),
                                   [&](const auto& b) { return b.first == l; });
            if (it == blanks.end())
                blanks.push_back({l, 1});
            else
                ++it->second;
        }
        if (!blanks.empty()) {
            const Look erased =
                std::max_element(blanks.begin(), blanks.end(), [](const auto& a, const auto& b) {
                    return a.second < b.second;
                })->first;
            Pen p = pen;
            int bytes = 4;  // ESC [ 2 J, the cursor stays
            take_colours(p, erased, bytes);
            bytes += screen_cost(p, Shown(to.size(), erased), to);
            if (bytes < best) {
                best = bytes;
                best_pen = p;
                scrolled_best = false;
            }
        }
        if (scrolled_best)
            region_set = true;
        pen = best_pen;
        if (cursor_shown) {
            best += move_cost(pen, row, column);
            pen.row = row;
            pen.column = column;
        }
        screen = to;
        return best;
    }
};

// The cursor's shape and visibility, which the ideal sends as the program did.
std::size_t cursor_sequences(std::string_view update) {
    std::size_t bytes = 0;
    for (std::string_view s : {"\x1b[?25h", "\x1b[?25l", "\x1b[0 q", "\x1b[1 q", "\x1b[2 q",
                               "\x1b[3 q", "\x1b[4 q", "\x1b[5 q", "\x1b[6 q"}) {
        for (std::size_t at = update.find(s); at != std::string_view::npos;
             at = update.find(s, at + 1))
            bytes += s.size();
    }
    return bytes;
}

// The program's bytes before its first update: the start-up queries and the
// set-up, which are only device queries, private modes, control strings and
// the keypad's mode.
std::size_t set_up_length(std::string_view bytes) {
    std::size_t at = 0;
    while (at + 1 < bytes.size() && bytes[at] == '\x1b') {
        const char kind = bytes[at + 1];
        if (kind == '=' || kind == '>') {
            at += 2;
        } else if (kind == 'P') {
            const std::size_t end = bytes.find("\x1b\\", at + 2);
            if (end == std::string_view::npos)
                break;
            at = end + 2;
        } else if (kind == '[') {
            std::size_t end = at + 2;
            while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E))
                ++end;
            if (end == bytes.size())
                break;
            const std::string_view sequence = bytes.substr(at, end + 1 - at);
            const char marker = sequence.size() > 2 ? sequence[2] : 0;
            if (marker != '?' && marker != '>' && sequence != "\x1b[6n" && sequence != "\x1b[c")
                break;
            at = end + 1;
        } else {
            break;
        }
    }
    return at;
}

// Where the restore begins: at the last reset of the colours (ESC [ 0 m alone,
// which no update sends: they set the full SGR state), after the scroll
// region's reset where there is one.
std::size_t restore_start(std::string_view bytes) {
    std::size_t at = bytes.rfind("\x1b[0m");
    if (at == std::string_view::npos)
        return bytes.size();
    if (at >= 3 && bytes.substr(at - 3, 3) == "\x1b[r")
        at -= 3;
    return at;
}

// The ideal session: the program's own bytes around the updates and for the
// cursor, and the ideal diff of the screen from each phase of the session to
// the next (what it shows once the program is quiet after a key). The updates
// carry no brackets (the terminal played says it has no synchronized
// updates), so the phases mark them; where a phase held several updates, the
// ideal of their sum is counted, never more than theirs.
std::size_t ideal_bytes(const std::string& received, const std::vector<std::size_t>& phase_ends) {
    TerminalEmulator emulator(screen_columns, screen_rows);
    Ideal ideal;
    const std::string_view bytes(received);
    const std::size_t first = set_up_length(bytes);
    const std::size_t last = std::max(first, restore_start(bytes));
    emulator.feed(received.substr(0, first));
    std::size_t total = first + (received.size() - last);  // the set-up and the restore, as sent
    std::size_t at = first;
    std::vector<std::size_t> ends;
    for (const std::size_t end : phase_ends)
        if (end > at && end < last)
            ends.push_back(end);
    ends.push_back(last);
    for (const std::size_t end : ends) {
        if (end <= at)
            continue;
        const std::string_view update = bytes.substr(at, end - at);
        emulator.feed(std::string(update));
        total += cursor_sequences(update);
        total +=
            static_cast<std::size_t>(ideal.update(shown(emulator), emulator.cursor_visible(),
                                                  emulator.cursor_row(), emulator.cursor_column()));
        at = end;
    }
    return total;
}

// ---- the run ------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

struct Options {
    const char* term = "xterm-256color";
    bool tmux = false;         // answers the secondary device attributes as tmux
    bool harder = false;       // 20 invalid lines before the value
    bool whole_lines = false;  // each of them in one write
    bool total_only = false;
};

struct Run {
    int master = -1;
    pid_t child = -1;
    std::string received;                 // everything the program wrote
    std::size_t answered = 0;             // how far the queries in it were answered
    std::vector<std::size_t> phase_ends;  // the bytes received when each phase went quiet
    bool ended = false;
    bool tmux = false;
};

// Answers the start-up queries as the terminal it plays.
void answer_queries(Run& run) {
    const std::string answers = terminal_answers(run.received, run.answered, run.tmux);
    if (!answers.empty())
        (void)!::write(run.master, answers.data(),
                       answers.size());  // a run that ended reads no answer
}

// Reads until the program has written nothing for `quiet`, or has ended.
void read_until_quiet(Run& run, std::chrono::milliseconds quiet, std::chrono::seconds limit) {
    auto deadline = Clock::now() + limit;
    while (!run.ended && Clock::now() < deadline) {
        pollfd p{run.master, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(quiet.count()));
        if (ready == 0)
            return;
        if (ready < 0)
            continue;
        char buffer[4096];
        ssize_t n = ::read(run.master, buffer, sizeof buffer);
        if (n <= 0) {  // EIO: the program's side is closed
            run.ended = true;
            return;
        }
        run.received.append(buffer, static_cast<std::size_t>(n));
        answer_queries(run);
    }
}

struct Phase {
    std::string name;
    std::string keys;  // typed once the program is quiet; empty: the start
};

std::vector<Phase> session(const Options& options) {
    std::vector<Phase> phases = {{"start and title screen", ""}, {"Enter", "\r"}};
    const char* name = "\"abc\" Enter x 20";
    if (options.harder && options.whole_lines) {
        for (int line = 0; line < 20; ++line)
            phases.push_back({line == 0 ? name : "", "abc\r"});
    } else if (options.harder) {
        // Each key on its own, as typed: "Redo from start" after each Enter.
        for (int line = 0; line < 20; ++line)
            for (const char* key : {"a", "b", "c", "\r"})
                phases.push_back({line == 0 && key[0] == 'a' ? name : "", key});
    }
    for (Phase p : std::initializer_list<Phase>{
             {"\"2\"", "2"}, {"\"7\"", "7"}, {"Enter", "\r"}, {"Enter, the end", "\r"}})
        phases.push_back(p);
    return phases;
}

int measure(const char* program, const char* record, const Options& options) {
    Run run;
    run.tmux = options.tmux;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    run.child = ::forkpty(&run.master, nullptr, nullptr, &size);
    if (run.child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (run.child == 0) {
        ::setenv("TERM", options.term, 1);
        ::unsetenv("COLORTERM");
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl(program, program, static_cast<char*>(nullptr));
        std::perror("exec");
        ::_exit(127);
    }
    using namespace std::chrono_literals;
    const auto quiet = options.harder ? 120ms : 300ms;
    std::size_t before = 0;
    std::string step;  // phases without a name of their own join the one before
    auto print_step = [&] {
        if (!options.total_only && !step.empty())
            std::printf("  %-24s %5zu\n", step.c_str(), run.received.size() - before);
        before = run.received.size();
    };
    if (!options.total_only)
        std::printf("bytes written to the terminal, by step:\n");
    for (const Phase& phase : session(options)) {
        if (!phase.name.empty()) {
            print_step();
            step = phase.name;
        }
        if (!phase.keys.empty() && ::write(run.master, phase.keys.data(), phase.keys.size()) < 0)
            break;
        read_until_quiet(run, quiet, 10s);
        run.phase_ends.push_back(run.received.size());
    }
    read_until_quiet(run, 1000ms, 5s);
    print_step();
    int status = 0;
    ::waitpid(run.child, &status, 0);
    const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (record) {
        if (FILE* f = std::fopen(record, "wb")) {
            std::fwrite(run.received.data(), 1, run.received.size(), f);
            std::fclose(f);
        }
    }
    if (options.total_only) {
        if (options.harder)
            std::printf("%zu %zu\n", run.received.size(),
                        ideal_bytes(run.received, run.phase_ends));
        else
            std::printf("%zu\n", run.received.size());
        return exit_status == 0 ? 0 : 1;
    }
    std::printf("  %-24s %5zu  (exit status %d)\n", "total", run.received.size(), exit_status);
    if (options.harder) {
        std::printf("ideal diff of the same session: %zu bytes\n",
                    ideal_bytes(run.received, run.phase_ends));
        return 0;
    }
    std::printf("lower bound for the content:\n");
    content_bound(true);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--bound") == 0) {
        content_bound(true);
        return 0;
    }
    Options options;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        if (std::strcmp(argv[i], "--term") == 0 && i + 1 < argc)
            options.term = argv[++i];
        else if (std::strcmp(argv[i], "--tmux") == 0)
            options.tmux = true;
        else if (std::strcmp(argv[i], "--harder") == 0)
            options.harder = true;
        else if (std::strcmp(argv[i], "--lines") == 0)
            options.whole_lines = true;
        else if (std::strcmp(argv[i], "--total") == 0)
            options.total_only = true;
        else
            break;
    }
    if (argc - i < 1 || argc - i > 2) {
        std::fprintf(stderr,
                     "usage: pty_bytes [--term NAME] [--tmux] [--harder [--lines]] [--total] "
                     "PROGRAM [RECORD] | pty_bytes --bound\n");
        return 2;
    }
    return measure(argv[i], argc - i == 2 ? argv[i + 1] : nullptr, options);
}
