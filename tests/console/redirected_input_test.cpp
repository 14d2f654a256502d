/*
 * Feeds scripted bytes to the line editor and the value input, then checks the entered line, the
 * run's error and its exit code. A test first loads the bytes with redirect_stdin or the keys with
 * script, then calls read_line or input_values. Input that runs out, fails or is stopped ends the
 * run inside read_line, so those calls sit in exit_code_of, which hands back the code. The later
 * tests redirect standard output or echo to the printer, and compare the exact bytes that come
 * out.
 */
#include <cerrno>
#include <string>
#include <vector>

#include "console/input_values.h"
#include "console/write_char.h"
#include "runtime/break_poll.h"
#include "tests/console/editor_fixture.h"

namespace {

// With this descriptor the transcripts below show "? " after the prompt; with the next one nothing
// follows the prompt.
constexpr std::uint8_t one_text[] = {2, 0, 0, 3};
constexpr std::uint8_t one_double_no_question[] = {2, 0, 1, 8};

// Reads lines from redirected standard input until it ends.
class RedirectedInput : public Editor {
  protected:
    // The loop has no exit of its own: it stops when read_line ends the run, and exit_code_of
    // turns that into a code. A line is kept only once read_line returns, so text without a final
    // Enter is missing from the result.
    std::vector<std::string> lines_until_the_end(std::string bytes) {
        redirect_stdin(std::move(bytes));
        std::vector<std::string> lines;
        exit_code = exit_code_of([&] {
            for (;;) {
                read_line();
                lines.push_back(line());
                new_line();
            }
        });
        return lines;
    }
    // Stays -1 until lines_until_the_end has run, a value that no test here expects.
    int exit_code = -1;
};

// One stream with the lines it must give, one for each Enter in it; an empty string stands for an
// Enter on an empty line.
struct BytesCase {
    const char* rule;
    std::string bytes;
    std::vector<std::string> lines;
};

// clang-format off
const std::vector<BytesCase> bytes_cases = {
    {"a carriage return is Enter", "\r27\r\r", {"", "27", ""}},
    {"a line feed alone is Enter", "\n27\n\n", {"", "27", ""}},
    {"a CR LF pair is one Enter", "\r\n27\r\n\r\n", {"", "27", ""}},
    {"a line feed after a line feed is another Enter", "a\n\n\rb\r\n", {"a", "", "", "b"}},
    {"a zero byte is entered as 254", std::string("a\0b\r", 4), {"a\xFE" "b"}},
    {"bytes 1 to 31 go through the key table: Backspace", "abc\x08\r", {"ab"}},
    {"Esc erases the line", "abc\x1Bxy\r", {"xy"}},
    {"Tab enters blanks to the next stop", "a\tb\r", {"a       b"}},
    {"Ctrl-K moves home, and typing overwrites", "abc\x0BX\r", {"Xbc"}},
    {"Ctrl-R switches insert mode on", "abc\x0B\x12X\r", {"Xabc"}},
    {"typed control codes stay in the line", "\x01\x13\x1A\r", {"\x01\x13\x1A"}},
    {"other bytes are themselves, 253 and 255 included", "\xFD\xFF\xE0\x7F\r",
     {"\xFD\xFF\xE0\x7F"}},
};
// clang-format on

}  // namespace

TEST_F(RedirectedInput, TranslatesEachByteStream) {
    for (const BytesCase& c : bytes_cases) {
        SCOPED_TRACE(c.rule);
        // All cases share one fixture, so the records, the screen and the read position go back to
        // the start; otherwise the error and cursor left by the last case would carry over.
        reset_all_records();
        init_screen();
        host.stdin_position = 0;
        EXPECT_EQ(lines_until_the_end(c.bytes), c.lines);
        EXPECT_EQ(exit_code, 1);
        EXPECT_EQ(run_state().error, input_past_end_error);
    }
}

// The 240 bytes are 15 full groups. A to P form the next one and would make 256; Q to T then bring
// the line to 244.
TEST_F(RedirectedInput, EntersPendingCharactersOnlyInGroupsOf16OrAtAnEditCode) {
    // 240 bytes, then 20: the group of 16 that would pass 255 is refused whole
    // with one beep; the last 4 go in when Enter comes.
    EXPECT_EQ(lines_until_the_end(repeated('a', 240) + "ABCDEFGHIJKLMNOPQRST\r"),
              (std::vector<std::string>{repeated('a', 240) + "QRST"}));
    EXPECT_EQ(display.beeps, 1);
}

TEST_F(RedirectedInput, EndOfInputMovesToTheEndOfTheTextAndIsNotIntercepted) {
    // The text wraps to the next row, and the cursor is back home on the first
    // one when the input ends: the report follows the text's end.
    redirect_stdin("abcd\x0B");
    // "abcd" takes columns 78 to 80 of row 5 and column 1 of row 6, so the report belongs on row
    // 7. Reported from the home position, it would land on row 6 over the "d".
    set_position(5, 78);
    EXPECT_EQ(exit_code_of([] { read_line(); }), 1);
    EXPECT_EQ(run_state().error, input_past_end_error);
    EXPECT_EQ(line(), "abcd");
    // Ctrl-K had put the cursor at 0; the end of input moves it to 4, behind the last character.
    EXPECT_EQ(line_editor().cursor, 4);
    EXPECT_EQ(display.row_text(7).substr(0, 22), "Input past end of file");
    EXPECT_FALSE(line_echo().on);

    // Also when it ends while an input converts nothing yet.
    reset_all_records();
    init_screen();
    redirect_stdin("27");
    // "27" lacks its Enter, so no item was converted and none may be held.
    EXPECT_EQ(exit_code_of([] { input_values("", InputDescriptor{one_text}); }), 1);
    EXPECT_EQ(run_state().error, input_past_end_error);
    EXPECT_TRUE(held_input().items.empty());
}

// Ctrl-K is an edit code and enters the pending "ab". The "27" after it is still pending when the
// bytes run out, so the line keeps two characters.
TEST_F(RedirectedInput, CharactersStillPendingAtTheEndOfInputAreNotEntered) {
    // Neither 16 of them nor an edit code came: they never reach the line.
    redirect_stdin("ab\x0B"
                   "27");
    set_position(4, 1);
    EXPECT_EQ(exit_code_of([] { read_line(); }), 1);
    EXPECT_EQ(run_state().error, input_past_end_error);
    EXPECT_EQ(line(), "ab");
    EXPECT_EQ(line_editor().cursor, 2);
    EXPECT_EQ(display.row_text(4).substr(0, 4), "ab  ");
}

// Bytes are still waiting when the read fails, so each message comes from the device error and not
// from the end of input, which has its own message.
TEST_F(RedirectedInput, AFailedReadIsItsDeviceError) {
    for (const auto& [error, expected] :
         std::vector<std::pair<DeviceError, MessageId>>{{DeviceError::io, 57},
                                                        {DeviceError::permission, 70},
                                                        {DeviceError::unavailable, 68}}) {
        SCOPED_TRACE(static_cast<int>(error));
        reset_all_records();
        redirect_stdin("ab");
        host.stdin_position = 0;
        host.stdin_error = error;
        EXPECT_EQ(exit_code_of([] { read_line(); }), 1);
        EXPECT_EQ(run_state().error, expected);
    }
}

TEST_F(RedirectedInput, CtrlCStops) {
    // The literal is split because a hex escape takes in every hex digit after it: unsplit, "c"
    // and "d" would belong to the escape.
    redirect_stdin("ab\x03"
                   "cd\r");
    // A stop ends the run with 0, where the end of input gives 1. Ctrl-C still enters the pending
    // "ab" first.
    EXPECT_EQ(exit_code_of([] { read_line(); }), 0);
    EXPECT_EQ(line(), "ab");
}

TEST_F(RedirectedInput, AStopThatCameDuringTheReadIsTakenBeforeItsByte) {
    run_state().break_checking = true;
    // With no bytes at all the read also meets the end of input. Exit code 0 and the break message
    // show that the stop wins.
    redirect_stdin("");
    record_stop_event();
    EXPECT_EQ(exit_code_of([] { read_line(); }), 0);
    EXPECT_EQ(run_state().error, break_message);
}

TEST_F(RedirectedInput, AStopDuringAReadActsAsCtrlCTypedThere) {
    // The characters read before it are entered; "*Break*" follows them.
    class StopAtTheThirdByte : public MemoryHost {
      public:
        InputByte read_stdin_byte() override {
            // At position 2 "a" and "b" have been read. The stop is recorded before "c" is handed
            // over, so "c" must not reach the line.
            if (stdin_position == 2)
                record_stop_event();
            return MemoryHost::read_stdin_byte();
        }
    } stopping;
    // This host replaces the fixture's, so it needs its own redirection flag and bytes; the
    // display and keyboard stay the fixture's.
    stopping.stdin_redirected = true;
    run_state().stdin_redirected = true;
    stopping.stdin_bytes = "abc\r";
    install_platform(&display, &keyboard, &stopping);
    run_state().break_checking = true;
    EXPECT_EQ(exit_code_of([] { read_line(); }), 0);
    EXPECT_EQ(run_state().error, break_message);
    EXPECT_EQ(line(), "ab");
    EXPECT_EQ(display.row_text(1).substr(0, 9), "ab*Break*");
}

TEST_F(RedirectedInput, NoKeyIsAwaitedFromTheKeyboard) {
    redirect_stdin("x\r");
    read_line();
    EXPECT_EQ(line(), "x");
    EXPECT_EQ(keyboard.waits, 0);
}

// ---- Redirected standard output: a clean transcript.

namespace {
class Transcript : public Editor {};
}  // namespace

// Backspace removes the "x", and the left key leaves the cursor on the "7". The transcript shows
// neither: the whole line "27" goes out once, on Enter.
TEST_F(Transcript, TheTranscriptHoldsTheAcceptedLineOnce) {
    redirect_stdout();
    script(
        {typed("2x"), pressed(backspace_key), typed("7"), pressed(left_key), pressed(enter_key)});
    input_values("Enter a Value:", InputDescriptor{one_double_no_question});
    end_input();
    EXPECT_EQ(host.stdout_bytes, "Enter a Value:27\r\n");
}

// The bytes hold three lines: an empty one, "2x" corrected to "27", and "ok". Each input takes one
// of them and is closed by end_input before the next starts.
TEST_F(Transcript, TheTranscriptOfBothRedirected) {
    redirect_stdout();
    redirect_stdin("\r2x\b7\rok\n");
    std::string reply;
    input_values("< Press Enter to Continue >", InputDescriptor{one_text});
    store_input_text(reply, 0);
    end_input();
    input_values("Enter a Value:", InputDescriptor{one_double_no_question});
    end_input();
    input_values("", InputDescriptor{one_text});
    store_input_text(reply, 0);
    end_input();
    EXPECT_EQ(reply, "ok");
    EXPECT_EQ(host.stdout_bytes, "< Press Enter to Continue >? \r\nEnter a Value:27\r\n? ok\r\n");
}

// "a,b" is two items where one is wanted, hence the redo. The up key's beep goes out at once, but
// the line only on Enter, so the bell precedes "a,b" although it was typed later.
TEST_F(Transcript, ARedoAndTheBeepGoIntoTheTranscript) {
    redirect_stdout();
    script({typed("a,b"), pressed(up_key), pressed(enter_key), typed("c"), pressed(enter_key)});
    input_values("", InputDescriptor{one_text});
    end_input();
    EXPECT_EQ(host.stdout_bytes, "? \aa,b\r\n\r\nRedo from start\r\n? c\r\n");
}

TEST_F(Transcript, AByte255OfTheLineIsWrittenOnce) {
    redirect_stdout();
    script({typed("a\xFF"
                  "b"),
            pressed(enter_key)});
    input_values("", InputDescriptor{one_text});
    end_input();
    EXPECT_EQ(host.stdout_bytes, "? a\xFF"
                                 "b\r\n");
}

// The echo is switched on before the prompt, so the printer gets "? " too. The left key does not
// cut the line short: "ab" is printed whole.
TEST_F(Transcript, ThePrinterGetsTheAcceptedLineOnceNotTheEcho) {
    text_screen().printer_echo = true;
    set_position(1, 1);
    script({typed("ab"), pressed(left_key), pressed(enter_key)});
    input_values("", InputDescriptor{one_text});
    end_input();
    EXPECT_EQ(host.printer_bytes, "? ab\r\n");
    EXPECT_TRUE(screen_is(display, Cell{' ', 0x07}, {{1, 1, "? ab", 0x07}}));
    EXPECT_EQ(position(), (Position{2, 1}));
}
