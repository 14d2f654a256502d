/*
 * Checks where written bytes go when standard output is redirected, when the printer echo is on,
 * and when both are. Tests call print_text, write_text or write_char, then compare the bytes the
 * host collected with the cells on the display. For an edited line, line_echo().on keeps the
 * typing on the display, and line_copy, set while it is on, marks the accepted copy that goes out.
 * Failures are planted in the host before a write and show up as a raised error or an exit code.
 */
#include <cerrno>

#include "console/line_editor.h"
#include "console/print.h"
#include "console/write_char.h"
#include "runtime/break_poll.h"
#include "tests/console/screen_fixture.h"

namespace {

class RedirectedOutput : public Screen {
  protected:
    // The host and the run state each hold a redirection flag, and the two are set together.
    RedirectedOutput() {
        host.stdout_redirected = true;
        run_state().stdout_redirected = true;
    }
};

}  // namespace

TEST_F(RedirectedOutput, ATextAndItsLineEndGoToStandardOutputAndNotTheDisplay) {
    print_text(letters(80), true);
    EXPECT_EQ(host.stdout_bytes, letters(80) + "\r\n");
    EXPECT_EQ(host.stdout_writes, 1);  // one write for the line: each wakes a pipe's reader
    EXPECT_EQ(display.write_calls, 0);
    // The display's cursor does not follow redirected text: after 80 letters and a line end it is
    // still at home.
    EXPECT_EQ(position(), Position(1, 1));
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {}));
}

// Codes 10 and 13 each go out as a full CR LF, and byte 0 writes nothing. The bell byte is passed
// on like a letter, without a beep on the display.
TEST_F(RedirectedOutput, BytesAreWrittenUnchangedWithoutActionButTheLineEndAndZero) {
    write_text(std::string("a\x07\x09\x0B\x0C\x1C\x1D\x1E\x1F\xFF", 10));
    write_char(0);
    write_char(10);
    write_char(13);
    EXPECT_EQ(host.stdout_bytes, "a\x07\x09\x0B\x0C\x1C\x1D\x1E\x1F\xFF\r\n\r\n");
    EXPECT_EQ(display.beeps, 0);
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {}));
}

// columns_used is the count expected after the bytes, starting from a fresh line.
struct CounterCase {
    const char* rule;
    std::string bytes;
    int columns_used;
};
// clang-format off
const CounterCase counter_cases[] = {
    {"ordinary bytes count one each", "abc", 3},
    {"control codes count too", "a\x1C\x1D", 3},
    {"byte 0 does not count", std::string("ab\0c", 4), 3},
    {"a line end starts again", "abc\rde", 2},
    {"a line feed likewise", "abc\nde", 2},
    {"home resets", "abc\x0B", 0},
    {"form feed resets", "abc\x0C" "d", 1},
    {"tab to the next stop", "abc\t", 8},
    {"tab from a stop", "abcdefgh\t", 16},
};
// clang-format on

TEST_F(RedirectedOutput, TheOutputColumnCounterStandsInForTheColumn) {
    for (const CounterCase& c : counter_cases) {
        SCOPED_TRACE(c.rule);
        // Starts the count at 0, or each case would add to the one before. A tab goes to the next
        // multiple of 8: "abc" from 3 to 8, eight letters from 8 to 16.
        new_line();
        write_text(c.bytes);
        EXPECT_EQ(columns_used(), c.columns_used);
    }
}

// 75 and 10 letters make 85, too many for one line, so a line end goes between them. The empty
// text after them adds nothing.
TEST_F(RedirectedOutput, TheFitTestUsesTheOutputColumnCounter) {
    print_text(letters(75), false);
    print_text(letters(10), false);
    print_text("", false);
    EXPECT_EQ(host.stdout_bytes, letters(75) + "\r\n" + letters(10));
    // From column 1 a long item is not preceded by a line end.
    new_line();
    host.stdout_bytes.clear();
    print_text(letters(100), false);
    print_text("x", false);
    EXPECT_EQ(host.stdout_bytes, letters(100) + "\r\nx");
}

// A count that wrapped at 256 would read 44 after 300 letters, and the "x" would seem to fit. Held
// at 254, it still forces the line end.
TEST_F(RedirectedOutput, AVeryLongLineKeepsTheCounterAtItsTop) {
    write_text(letters(300));
    EXPECT_EQ(columns_used(), 254);
    print_text("x", false);
    EXPECT_EQ(host.stdout_bytes.substr(300), "\r\nx");
}

// One planted failure, the message it must raise, and the exact line on standard error: the
// message text, then the host's own reason in parentheses.
struct OutputFailure {
    const char* rule;
    DeviceFailure failure;
    MessageId raised;
    const char* reason;  // the line on standard error
};
const OutputFailure output_failures[] = {
    {"a full disk",
     {DeviceError::disk_full, "No space left on device"},
     61,
     "torvanex: standard output: Disk full (No space left on device)\n"},
    {"standard output closed",
     {DeviceError::io, "Bad file descriptor"},
     device_io_error,
     "torvanex: standard output: Device I/O error (Bad file descriptor)\n"},
    {"permission denied",
     {DeviceError::permission, "Permission denied"},
     70,
     "torvanex: standard output: Permission denied (Permission denied)\n"},
};

// The transcript is lost: the run must not go on as if it were written.
TEST_F(RedirectedOutput, AFailedWriteRaisesItsDeviceErrorAndSaysWhyOnStandardError) {
    for (const OutputFailure& c : output_failures) {
        SCOPED_TRACE(c.rule);
        host.stdout_failure = c.failure;
        // The unary plus turns each lambda into a plain function pointer; without it the two would
        // have different types and could not share the list. The beep is tried too because it
        // writes a byte to standard output.
        for (const auto& write : {+[] { print_text("ab", false); }, +[] { beep(); }}) {
            // Cleared before each write, so the second one is checked for its own report and not
            // for two.
            host.stderr_bytes.clear();
            EXPECT_EQ(error_raised_by(write), c.raised);
            EXPECT_EQ(host.stderr_bytes, c.reason);
        }
    }
}

// Unlike the failures above, this one raises no error and prints no reason: the run just ends with
// its own exit code.
TEST_F(RedirectedOutput, AReaderThatWentAwayEndsTheRunQuietly) {
    host.stdout_failure = {DeviceError::reader_gone, "Broken pipe"};
    EXPECT_EQ(exit_code_of([] { print_text("ab", true); }), Host::lost_reader_exit);
    EXPECT_EQ(host.stderr_bytes, "");
    EXPECT_EQ(run_state().error, 0);
}

TEST_F(RedirectedOutput, ClearScreenAndSetColorStillActOnTheDisplay) {
    set_color(15, 1);
    clear_screen();
    // Color 15 on 1 gives the attribute 0x1F: the background in the high four bits, the foreground
    // in the low four.
    EXPECT_TRUE(screen_is(display, {' ', 0x1F}, {}));
    EXPECT_EQ(host.stdout_bytes, "");
}

TEST_F(RedirectedOutput, TheBeepIsBelOnStandardOutput) {
    beep();
    EXPECT_EQ(host.stdout_bytes, "\a");
    EXPECT_EQ(display.beeps, 0);
}

TEST_F(RedirectedOutput, TheEditingEchoStaysOnTheDisplayAndTheAcceptedCopyGoesOut) {
    print_text("Enter a Value:", false);
    // From here text goes to the display alone. The prompt never moved the display's cursor, so
    // "27" appears at row 1, column 1.
    line_echo().on = true;
    write_text("27");
    EXPECT_EQ(host.stdout_bytes, "Enter a Value:");
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{1, 1, "27", 0x07}}));
    // The accepted copy takes the opposite way: to standard output, leaving the display as it was.
    line_echo().line_copy = true;
    write_text("2\xFF\xFF"
               "7");  // a 255 of the line comes doubled
    line_echo().line_copy = false;
    // Both flags are off before new_line, so the line end goes to standard output behind the copy.
    line_echo().on = false;
    new_line();
    EXPECT_EQ(host.stdout_bytes, "Enter a Value:2\xFF"
                                 "7\r\n");
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{1, 1, "27", 0x07}}));
}

// ---- Printer echo ---------------------------------------------------------------

TEST_F(Screen, ThePrinterGetsEveryByteHandledAfterTheScreen) {
    clear_screen();
    text_screen().printer_echo = true;
    print_text("ab", true);
    write_text("c\x07\x09\x1C");
    write_char(0);
    write_char(10);
    // The length is given because of the zero byte, which the printer gets although redirected
    // output drops it. On the screen "c" leaves the cursor in column 2, the tab moves it to 9 and
    // 0x1C to 10, where the zero byte is drawn.
    EXPECT_EQ(host.printer_bytes, std::string("ab\r\nc\x07\x09\x1C\0\r\n", 11));
    EXPECT_TRUE(
        screen_is(display, {' ', 0x07},
                  {{1, 1, "ab", 0x07}, {2, 1, "c", 0x07}, {2, 10, std::string(1, '\0'), 0x07}}));
    text_screen().printer_echo = false;
    write_text("gone");
    EXPECT_EQ(host.printer_bytes.size(), 11u);
}

TEST_F(Screen, ThePrinterGetsOnlyTheCopyOfAnEditedLine) {
    clear_screen();
    text_screen().printer_echo = true;
    line_echo().on = true;
    write_text("2x");
    write_text("\xFF\x08");
    write_text("7");
    EXPECT_EQ(host.printer_bytes, "");
    line_echo().line_copy = true;
    // The cursor returns to the first column before the copy, so the screen ends with one "27" and
    // not a second one behind it.
    set_position(1, 1);
    write_text("27");
    line_echo().line_copy = false;
    line_echo().on = false;
    new_line();
    EXPECT_EQ(host.printer_bytes, "27\r\n");
    EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{1, 1, "27", 0x07}}));
}

TEST_F(RedirectedOutput, ThePrinterGetsOnlyTheCopyOfAnAcceptedLine) {
    text_screen().printer_echo = true;
    print_text("Enter a Value:", false);
    line_echo().on = true;
    write_text("27");
    line_echo().line_copy = true;
    write_text("27");
    line_echo().line_copy = false;
    line_echo().on = false;
    new_line();
    // With both in use the prompt and the line end go to standard output only; the printer gets
    // the copy alone, without CR LF.
    EXPECT_EQ(host.printer_bytes, "27");
    EXPECT_EQ(host.stdout_bytes, "Enter a Value:27\r\n");
}

// A missing printer is a case of its own: has_printer is false and an error is raised although the
// device error is none.
struct PrinterFailure {
    const char* rule;
    bool has_printer;
    DeviceError error;
    MessageId raised;
};
constexpr PrinterFailure printer_failures[] = {
    {"no printer", false, DeviceError::none, device_io_error},
    {"an I/O error", true, DeviceError::io, device_io_error},
    {"permission denied", true, DeviceError::permission, 70},
    {"no such device", true, DeviceError::unavailable, 68},
    {"a device that stayed not ready", true, DeviceError::timeout, 24},
    {"a full disk", true, DeviceError::disk_full, 61},
};

TEST_F(Screen, AFailedPrinterWriteRaisesItsDeviceError) {
    clear_screen();
    for (const PrinterFailure& c : printer_failures) {
        SCOPED_TRACE(c.rule);
        host.has_printer = c.has_printer;
        host.printer_error = c.error;
        // Set in every round, so that no case depends on the state the last failure left.
        text_screen().printer_echo = true;
        set_position(1, 1);
        EXPECT_EQ(error_raised_by([] { write_char('A'); }), c.raised);
        EXPECT_EQ(error_raised_by([] { print_text("BC", false); }), c.raised);
        // Each byte is on the screen before the printer is tried with it, and
        // the failure ends the text there: "C" is never written.
        EXPECT_TRUE(screen_is(display, {' ', 0x07}, {{1, 1, "AB", 0x07}}));
        // "A" took column 1 and "B" column 2; a written "C" would have left the cursor in 4.
        EXPECT_EQ(text_screen().column, 3);
    }
}

// A printer that takes nothing is waited for only until a stop comes: the
// stop key ends the run, as it would at any other wait.
TEST_F(Screen, AStopEndsTheWaitForAPrinterThatTakesNothing) {
    host.printer_stuck = true;
    text_screen().printer_echo = true;
    // Without a stop the wait gives up by itself, with the same error 24 as the timeout case
    // above.
    EXPECT_EQ(error_raised_by([] { write_char('A'); }), 24);

    // The stop is recorded before the write, so the wait finds it: the run ends with 0 and the
    // break message instead of error 24.
    run_state().break_checking = true;
    record_stop_event();
    EXPECT_EQ(exit_code_of([] { write_char('B'); }), 0);
    EXPECT_EQ(run_state().error, break_message);
}
