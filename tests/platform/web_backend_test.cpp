#include "platform/web/web_backend.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/memory/memory_host.h"

namespace {

struct FakePage : WebPage {
    void show(const std::vector<std::uint8_t>& shown, int c, int r,
              const CursorState& at) override {
        cells = shown;
        columns = c;
        rows = r;
        cursor = at;
        ++shows;
    }
    void beep() override { ++beeps; }
    void print(std::string_view bytes) override { printed.append(bytes); }
    [[noreturn]] void end(int exit_code) override { throw ProcessExit{exit_code}; }
    void sleep_ms(int milliseconds) override { slept += milliseconds; }

    std::vector<std::uint8_t> cells;
    int columns = 0, rows = 0, shows = 0, beeps = 0, slept = 0;
    CursorState cursor;
    std::string printed;
};

std::string row_text(const FakePage& page, int row) {
    std::string text;
    for (int c = 0; c < page.columns; ++c)
        text += static_cast<char>(
            page.cells[static_cast<std::size_t>(((row - 1) * page.columns + c) * 2)]);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

TEST(WebBackend, StandardOutputIsTheTeletypeOnTheCellsAndThePageShowsThem) {
    FakePage page;
    WebDisplay display(page, 40, 25);
    WebHost host(page, display, std::nullopt);
    host.write_stdout("first\r\nsecond\x07");
    for (int i = 0; i < 24; ++i)
        host.write_stdout("\r\n");
    display.present();
    EXPECT_EQ(page.columns, 40);
    EXPECT_EQ(page.rows, 25);
    // The whole screen scrolls: "second" went up with the 24 line ends.
    EXPECT_EQ(row_text(page, 1), "second");
    EXPECT_EQ(page.cursor.row, 25);
    EXPECT_EQ(page.beeps, 1);
    EXPECT_EQ(page.cells[1], 0x07);
}

TEST(WebBackend, TheHostGivesNo87ThePrinterAndTheEndToThePage) {
    FakePage page;
    WebDisplay display(page, 80, 25);
    WebHost host(page, display, std::string("  soft"));
    EXPECT_EQ(host.environment("NO87"), std::optional<std::string>("  soft"));
    EXPECT_EQ(host.environment("HOME"), std::nullopt);
    EXPECT_EQ(host.write_printer("27\r\n"), 0);
    EXPECT_EQ(page.printed, "27\r\n");
    host.sleep_ms(100);
    EXPECT_EQ(page.slept, 100);
    try {
        host.exit_process(1);
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.exit_code, 1);
    }
}
