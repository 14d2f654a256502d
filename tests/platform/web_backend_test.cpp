/*
 * Runs the browser's display, host and keyboard classes against a fake page that records what it
 * is handed, so no browser is needed. Text written through the host lands in the display's cells,
 * and the page receives them once the display is presented. Beeps, printer bytes, sleeps and the
 * exit code also end at the page, where the tests read them back. The last test installs all three
 * backends and drives the calculator from title screen to exit with scripted scan codes.
 */
#include "platform/web/web_backend.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arithmetic/extended.h"
#include "calculator/main_sequence.h"
#include "platform/memory/memory_host.h"
#include "platform/web/pc_keyboard.h"
#include "runtime/start_program.h"
#include "tests/support/memory_platform.h"
#include "tests/support/scan_script.h"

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
    // Must not return, so it throws; exit_code_of turns the exception back into the number the
    // tests compare.
    [[noreturn]] void end(int exit_code) override { throw ProcessExit{exit_code}; }
    void sleep_ms(int milliseconds) override { slept += milliseconds; }

    std::vector<std::uint8_t> cells;
    int columns = 0, rows = 0, shows = 0, beeps = 0, slept = 0;
    CursorState cursor;
    std::string printed;
};

// Rows count from 1 and a cell takes two bytes, the character first: row 2 of a 40-column page
// starts at byte 80. In a blank row the search gives npos, and npos + 1 wraps to 0, so the result
// is empty.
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
    // "second" starts on row 2, so 23 line ends bring the cursor to row 25 and the 24th scrolls
    // the screen once.
    for (int i = 0; i < 24; ++i)
        host.write_stdout("\r\n");
    display.present();
    EXPECT_EQ(page.columns, 40);
    EXPECT_EQ(page.rows, 25);
    // The whole screen scrolls: "second" went up with the 24 line ends.
    EXPECT_EQ(row_text(page, 1), "second");
    EXPECT_EQ(page.cursor.row, 25);
    EXPECT_EQ(page.beeps, 1);
    // The byte after a character is its attribute, here light grey on black.
    EXPECT_EQ(page.cells[1], 0x07);
}

TEST(WebBackend, TheHostGivesNo87ThePrinterAndTheEndToThePage) {
    FakePage page;
    WebDisplay display(page, 80, 25);
    WebHost host(page, display, std::string("  soft"));
    EXPECT_EQ(host.environment("NO87"), std::optional<std::string>("  soft"));
    EXPECT_EQ(host.environment("HOME"), std::nullopt);
    EXPECT_EQ(host.write_printer("27\r\n"), DeviceError::none);
    EXPECT_EQ(page.printed, "27\r\n");
    host.sleep_ms(100);
    EXPECT_EQ(page.slept, 100);
    EXPECT_EQ(exit_code_of([&] { host.exit_process(1); }), 1);
}

// The whole program on the browser's backends, as the page runs it.
class WebEdition : public MemoryPlatform {};

TEST_F(WebEdition, RunsTheScriptedRunAndKeepsTheLastScreen) {
    using namespace pc_keys;
    FakePage page;
    WebDisplay web_display(page, 80, 25);
    ScanScript script;
    PcKeyboard web_keyboard(script);
    WebHost web_host(page, web_display, std::string("Soft"));
    install_platform(&web_display, &web_keyboard, &web_host);
    install_calculator();
    const auto key = [](std::uint8_t code, int character = ScanEvent::no_character) {
        return std::vector<ScanEvent>{press(code, character), release(code)};
    };
    // The releases come with their presses: each batch is one key typed.
    script.after_sleep(key(0x1C));
    script.after_sleep(key(0x03, '2'));
    script.after_sleep(key(0x08, '7'));
    script.after_sleep(key(0x1C));
    script.after_sleep(key(0x1C));
    EXPECT_EQ(exit_code_of(start_program), 0);
    EXPECT_EQ(script.batches_left(), 0u);
    EXPECT_EQ(row_text(page, 1), "Call the KelpiNOX BBS System at");
    // One sleep for each batch: Enter at the title, 2, 7, Enter after the value, Enter at the last
    // prompt.
    EXPECT_EQ(script.sleeps, 5);
    EXPECT_EQ(arithmetic_backend(), ArithmeticBackend::software) << "NO87 was not taken";
}
