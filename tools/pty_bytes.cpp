// Counts the bytes a program writes to its terminal over one scripted run of
// the calculator (Enter, "27" Enter, Enter), under a pseudo-terminal of 80x25
// with TERM=xterm-256color and no COLORTERM (the 16-colour mode). The tool
// plays the terminal: it answers the cursor-position and device-attributes
// queries, and types each key once the program has gone quiet.
//
//   pty_bytes PROGRAM [RECORD]   runs PROGRAM, prints the byte counts, and
//                                writes every byte it sent to RECORD
//   pty_bytes --bound            prints the lower bound for the content of
//                                the three screens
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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calculator/screen_texts.h"
#include "platform/posix/screen_renderer.h"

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

int cup_length(int row, int column) {
    auto digits = [](int n) { return n >= 10 ? 2 : 1; };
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

// ---- the run ------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

struct Run {
    int master = -1;
    pid_t child = -1;
    std::string received;      // everything the program wrote
    std::size_t answered = 0;  // how far the queries in it were answered
    bool ended = false;
};

// Answers the queries a terminal answers: the cursor position (row 1, column 1)
// and the primary device attributes (a VT220 with colour).
void answer_queries(Run& run) {
    for (;;) {
        std::size_t cpr = run.received.find("\x1b[6n", run.answered);
        std::size_t da1 = run.received.find("\x1b[c", run.answered);
        std::size_t next = std::min(cpr, da1);
        if (next == std::string::npos)
            return;
        std::string_view answer = next == cpr ? "\x1b[1;1R" : "\x1b[?62;22c";
        if (::write(run.master, answer.data(), answer.size()) < 0)
            return;
        run.answered = next + (next == cpr ? 4 : 3);
    }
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

int measure(const char* program, const char* record) {
    Run run;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    run.child = ::forkpty(&run.master, nullptr, nullptr, &size);
    if (run.child < 0) {
        std::perror("forkpty");
        return 1;
    }
    if (run.child == 0) {
        ::setenv("TERM", "xterm-256color", 1);
        ::unsetenv("COLORTERM");
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::execl(program, program, static_cast<char*>(nullptr));
        std::perror("exec");
        ::_exit(127);
    }
    using namespace std::chrono_literals;
    struct Phase {
        const char* name;
        std::string_view keys;  // typed once the program is quiet; empty: the start
    };
    const Phase phases[] = {
        {"start and title screen", ""},
        {"Enter", "\r"},
        {"\"2\"", "2"},
        {"\"7\"", "7"},
        {"Enter", "\r"},
        {"Enter, the end", "\r"},
    };
    std::size_t before = 0;
    std::printf("bytes written to the terminal, by step:\n");
    for (const Phase& phase : phases) {
        if (!phase.keys.empty() && ::write(run.master, phase.keys.data(), phase.keys.size()) < 0)
            break;
        read_until_quiet(run, 300ms, 10s);
        std::printf("  %-24s %5zu\n", phase.name, run.received.size() - before);
        before = run.received.size();
    }
    read_until_quiet(run, 1000ms, 5s);
    int status = 0;
    ::waitpid(run.child, &status, 0);
    std::printf("  %-24s %5zu  (exit status %d)\n", "total", run.received.size(),
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (record) {
        if (FILE* f = std::fopen(record, "wb")) {
            std::fwrite(run.received.data(), 1, run.received.size(), f);
            std::fclose(f);
        }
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
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: pty_bytes PROGRAM [RECORD] | pty_bytes --bound\n");
        return 2;
    }
    return measure(argv[1], argc == 3 ? argv[2] : nullptr);
}
