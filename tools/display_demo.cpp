// Draws a small screen through the terminal display, waits for "q" (or ten
// seconds), and gives the terminal back: the program the terminal display's
// end-to-end test runs in tmux.
//
//   display_demo            draws on the terminal
//   display_demo --expect   prints the cells it would draw, one line each:
//                           "row column U+XXXX foreground background blink",
//                           colours as ANSI indices, "-" where a blank hides them
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/locale_glyphs.h"
#include "platform/posix/posix_display.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/screen_renderer.h"

namespace {

void write_text(PosixDisplay& display, int row, int column, std::string_view text,
                std::uint8_t attribute) {
    display.write_cells(row, column, reinterpret_cast<const std::uint8_t*>(text.data()),
                        text.size(), attribute);
}

// The screen: a clear in light grey, coloured rows, every glyph of the
// character set, a label row, then one scroll of the window above it.
void draw(PosixDisplay& display) {
    int width = display.mode().columns, height = display.mode().rows;
    display.hide_cursor();
    display.fill(1, 1, height, width, 0x07);
    display.fill(1, 1, 1, width, 0x1F);
    write_text(display, 1, 1, "scrolled away", 0x1F);
    struct Row {
        const char* text;
        std::uint8_t attribute;
    };
    // clang-format off
    const Row rows[] = {
        {" White on blue, the whole row ", 0x1F}, {"The cube root is ", 0x8E},
        {"Enter a Value:", 0x0C},                 {"Call the BBS", 0x03},
        {"Bye now...", 0x05},                     {"brown on cyan", 0x36},
        {"blinking white on red", 0xCF},          {"dark grey", 0x08},
    };
    // clang-format on
    int row = 2;
    for (const Row& r : rows) {
        if (r.attribute == 0x1F)
            display.fill(row, 1, row, width, 0x1F);
        write_text(display, row++, 1, r.text, r.attribute);
    }
    // Every byte, control codes and all, as its glyph.
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<std::uint8_t>(b);
        display.write_cells(row + b / 64, 1 + b % 64, &byte, 1, 0x07);
    }
    write_text(display, height - 1, width - 9, "last cell", 0x4E);  // the window's bottom right
    write_text(display, height, 1, "1       2       3", 0x70);      // the label row
    write_text(display, height, width - 4, "label", 0x70);          // its last cell too
    display.scroll_up(1, 1, height - 1, width, 0x07);
    write_text(display, height - 1, 1, "after the scroll", 0x0F);
    display.place_cursor(10, 5);
    display.show_cursor(overwrite_cursor);
}

void print_expected(PosixDisplay& display, GlyphTable::Form form) {
    int width = display.mode().columns, height = display.mode().rows;
    for (int r = 1; r <= height; ++r) {
        for (int c = 1; c <= width; ++c) {
            Cell cell = display.cell(r, c);
            char32_t glyph =
                cell.character == 0 || cell.character == 0xFF ? U' '
                : form == GlyphTable::Form::ascii ||
                        (form == GlyphTable::Form::utf8_narrow && cp437_ambiguous(cell.character))
                    ? static_cast<char32_t>(cp437_ascii_stand_in(cell.character))
                    : cp437_code_point(cell.character);
            int bg = ansi_colour_index((cell.attribute >> 4) & 7);
            if (glyph == U' ')
                std::printf("%d %d U+%04X - %d -\n", r, c, unsigned(glyph), bg);
            else
                std::printf("%d %d U+%04X %d %d %d\n", r, c, unsigned(glyph),
                            ansi_colour_index(cell.attribute & 15), bg, cell.attribute >> 7);
        }
    }
}

void on_resize(int) {
    if (PosixTerminal* terminal = posix_terminal())
        terminal->resized = true;
}

}  // namespace

int main(int argc, char** argv) {
    bool expect = argc > 1 && std::strcmp(argv[1], "--expect") == 0;
    ::signal(SIGPIPE, SIG_IGN);
    PosixTerminal terminal;
    set_posix_terminal(&terminal);
    PosixDisplay display(terminal);
    std::string reason;
    if (!display.usable(reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    draw(display);
    if (expect) {
        print_expected(display, glyph_form_for_locale(terminal.utf8()));
        return 0;
    }
    struct sigaction resize {};
    resize.sa_handler = on_resize;  // no SA_RESTART: the wait returns and repaints
    ::sigaction(SIGWINCH, &resize, nullptr);
    display.present();
    for (;;) {
        pollfd key{terminal.input_fd(), POLLIN, 0};
        int ready = ::poll(&key, terminal.reads_keys() ? 1 : 0, 10000);
        if (ready < 0 && errno == EINTR) {
            display.present();
            continue;
        }
        if (ready <= 0)
            break;
        char c = 0;
        if (::read(terminal.input_fd(), &c, 1) != 1 || c == 'q')
            break;
    }
    display.release();
    return 0;
}
