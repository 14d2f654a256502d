/*
 * Feeds byte strings to a KeyDecoder and compares the events that come out: PC key pairs of
 * character and scan code, terminal reports, or a beep for what cannot be typed. Bytes go in
 * through feed and time through elapse, so the escape timeout is tested without a clock or a
 * sleep. The events are compared as text made by describe. One table, key_cases, drives three
 * tests: row by row, byte by byte, and joined into one read. After expect_reply the decoder takes
 * reports as answers, until the device attributes arrive. The last test checks the key lists that
 * terminfo_keys gives for a terminal's name.
 */
#include "platform/posix/key_decoder.h"
#include "platform/posix/terminfo_keys.h"
#include "tests/support/printers.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Kind = KeyEvent::Kind;

// describe prints only the pair, so the zeros for row and column play no part in a comparison.
KeyEvent key(std::uint8_t character, std::uint8_t scan) {
    return {Kind::key, {character, scan}, 0, 0};
}
KeyEvent beep() { return {Kind::beep, {}, 0, 0}; }
// Row and column are the event's two numbers, and other reports reuse them: type and version, the
// style alone, mode and state.
KeyEvent report(int row, int column) { return {Kind::cursor_report, {}, row, column}; }
KeyEvent attributes() { return {Kind::device_attributes, {}, 0, 0}; }
KeyEvent terminal_type(int type, int version) { return {Kind::terminal_type, {}, type, version}; }
KeyEvent cursor_style(int style) { return {Kind::cursor_style, {}, style, 0}; }
KeyEvent mode_report(int mode, int state) { return {Kind::mode_report, {}, mode, state}; }

// Comparing text makes a failure readable: a wrong key shows as (E0,48) beside (00,3B), and a
// missing or extra event as a missing or extra word. No events give the empty string.
std::string describe(const std::vector<KeyEvent>& events) {
    std::string text;
    char buffer[32];
    for (const KeyEvent& e : events) {
        // A new Kind needs a case here. Without one, the buffer would still hold the previous
        // event's text, or nothing initialized for the first event.
        switch (e.kind) {
        case Kind::key:
            std::snprintf(buffer, sizeof buffer, "(%02X,%02X) ", e.key.character, e.key.scan);
            break;
        case Kind::cursor_report:
            std::snprintf(buffer, sizeof buffer, "report(%d,%d) ", e.row, e.column);
            break;
        case Kind::device_attributes:
            std::snprintf(buffer, sizeof buffer, "DA1 ");
            break;
        case Kind::terminal_type:
            std::snprintf(buffer, sizeof buffer, "DA2(%d,%d) ", e.row, e.column);
            break;
        case Kind::cursor_style:
            std::snprintf(buffer, sizeof buffer, "style(%d) ", e.row);
            break;
        case Kind::mode_report:
            std::snprintf(buffer, sizeof buffer, "mode(%d,%d) ", e.row, e.column);
            break;
        case Kind::beep:
            std::snprintf(buffer, sizeof buffer, "beep ");
            break;
        }
        text += buffer;
    }
    return text;
}

// The bytes in one read, then the escape timeout passes.
std::vector<KeyEvent> decode(KeyDecoder& decoder, std::string_view bytes) {
    // The decoder keeps its state between calls, so a test can send several reads to one decoder.
    // The pause at the end brings out a lone ESC as a key and drops a sequence cut short, so no
    // partial escape sequence is carried into the next call.
    std::vector<KeyEvent> events;
    decoder.feed(bytes, events);
    decoder.elapse(KeyDecoder::escape_timeout, events);
    return events;
}

std::vector<KeyEvent> decode(std::string_view bytes, KeyDecoderSettings settings = {}) {
    // A new decoder each time: nothing held from before and no query outstanding. With the default
    // settings DEL is the erase byte and text is UTF-8.
    KeyDecoder decoder(std::move(settings));
    return decode(decoder, bytes);
}

// One key per row: what the terminal sends, and the PC pair it is.
struct KeyCase {
    const char* key;
    // A view with a length, not a C string, so that Ctrl-2 can be the single byte NUL; taken from
    // a plain literal it would be empty.
    std::string_view bytes;
    // Character first, then scan code. A key without a character has a marker in the first place:
    // 0x00 for F1 to F12, 0xE0 for the plain arrows, so Up is (E0,48) and F1 is (00,3B). Keypad
    // Enter differs from the main one, (0D,1C), in its scan code E0 alone.
    PcKey pc;
};

// clang-format off
constexpr KeyCase key_cases[] = {
    // Bytes of their own (the tty's erase byte is DEL).
    {"Enter", "\r", {0x0D, 0x1C}},
    {"Tab", "\t", {0x09, 0x0F}},
    {"Backspace (the erase byte)", "\x7f", {0x08, 0x0E}},
    {"Ctrl-H (not the erase byte)", "\x08", {0x08, 0x23}},
    {"Ctrl-A", "\x01", {0x01, 0x1E}},
    {"Ctrl-B", "\x02", {0x02, 0x30}},
    {"Ctrl-C", "\x03", {0x03, 0x2E}},
    {"Ctrl-E", "\x05", {0x05, 0x12}},
    {"Ctrl-F", "\x06", {0x06, 0x21}},
    {"Ctrl-J", "\n", {0x0A, 0x24}},
    {"Ctrl-K", "\x0b", {0x0B, 0x25}},
    {"Ctrl-P", "\x10", {0x10, 0x19}},
    {"Ctrl-Q", "\x11", {0x11, 0x10}},
    {"Ctrl-S (the pause key)", "\x13", {0x13, 0x1F}},
    {"Ctrl-T", "\x14", {0x14, 0x14}},
    {"Ctrl-U", "\x15", {0x15, 0x16}},
    {"Ctrl-Z", "\x1a", {0x1A, 0x2C}},
    {"Ctrl-\\", "\x1c", {0x1C, 0x2B}},
    {"Ctrl-]", "\x1d", {0x1D, 0x1B}},
    {"Ctrl-^", "\x1e", {0x1E, 0x07}},
    {"Ctrl-_", "\x1f", {0x1F, 0x0C}},
    {"Ctrl-2 (NUL), never Ctrl-Break's (0, 0)", std::string_view("\0", 1), {0x00, 0x03}},
    {"a", "a", {0x61, 0x1E}},
    {"A", "A", {0x41, 0x1E}},
    {"1", "1", {0x31, 0x02}},
    {"space", " ", {0x20, 0x39}},
    {"~", "~", {0x7E, 0x29}},
    {",", ",", {0x2C, 0x33}},
    // xterm, normal cursor mode.
    {"Up", "\x1b[A", {0xE0, 0x48}},
    {"Down", "\x1b[B", {0xE0, 0x50}},
    {"Right", "\x1b[C", {0xE0, 0x4D}},
    {"Left", "\x1b[D", {0xE0, 0x4B}},
    {"Home", "\x1b[H", {0xE0, 0x47}},
    {"End", "\x1b[F", {0xE0, 0x4F}},
    {"Insert", "\x1b[2~", {0xE0, 0x52}},
    {"Delete", "\x1b[3~", {0xE0, 0x53}},
    {"PgUp", "\x1b[5~", {0xE0, 0x49}},
    {"PgDn", "\x1b[6~", {0xE0, 0x51}},
    {"F1", "\x1bOP", {0x00, 0x3B}},
    {"F2", "\x1bOQ", {0x00, 0x3C}},
    {"F3", "\x1bOR", {0x00, 0x3D}},
    {"F4", "\x1bOS", {0x00, 0x3E}},
    {"F5", "\x1b[15~", {0x00, 0x3F}},
    {"F6", "\x1b[17~", {0x00, 0x40}},
    {"F7", "\x1b[18~", {0x00, 0x41}},
    {"F8", "\x1b[19~", {0x00, 0x42}},
    {"F9", "\x1b[20~", {0x00, 0x43}},
    {"F10", "\x1b[21~", {0x00, 0x44}},
    {"F11", "\x1b[23~", {0x00, 0x85}},
    {"F12", "\x1b[24~", {0x00, 0x86}},
    {"Shift-Tab", "\x1b[Z", {0x00, 0x0F}},
    // xterm's modifier forms.
    {"Ctrl-Left", "\x1b[1;5D", {0xE0, 0x73}},
    {"Ctrl-Right", "\x1b[1;5C", {0xE0, 0x74}},
    {"Ctrl-End", "\x1b[1;5F", {0xE0, 0x75}},
    {"Ctrl-Home", "\x1b[1;5H", {0xE0, 0x77}},
    {"Ctrl-PgUp", "\x1b[5;5~", {0xE0, 0x84}},
    {"Ctrl-PgDn", "\x1b[6;5~", {0xE0, 0x76}},
    {"Ctrl-Up", "\x1b[1;5A", {0xE0, 0x8D}},
    {"Ctrl-Delete", "\x1b[3;5~", {0xE0, 0x93}},
    {"Shift-Left: the plain key", "\x1b[1;2D", {0xE0, 0x4B}},
    {"Shift-Home: the plain key", "\x1b[1;2H", {0xE0, 0x47}},
    {"Shift-Insert: the plain key", "\x1b[2;2~", {0xE0, 0x52}},
    {"Ctrl-Shift-Left: Ctrl wins", "\x1b[1;6D", {0xE0, 0x73}},
    {"Alt-Left", "\x1b[1;3D", {0x00, 0x9B}},
    {"Ctrl-Alt-Left: Alt wins", "\x1b[1;7D", {0x00, 0x9B}},
    {"Meta-Left: as Alt", "\x1b[1;9D", {0x00, 0x9B}},
    {"Alt-Delete", "\x1b[3;3~", {0x00, 0xA3}},
    {"Shift-F1", "\x1b[1;2P", {0x00, 0x54}},
    {"Ctrl-F1", "\x1b[1;5P", {0x00, 0x5E}},
    {"Alt-F1", "\x1b[1;3P", {0x00, 0x68}},
    {"Ctrl-Shift-F1: Ctrl wins", "\x1b[1;6P", {0x00, 0x5E}},
    {"Alt-Shift-F1: Alt wins", "\x1b[1;4P", {0x00, 0x68}},
    {"Shift-F3 (no query outstanding)", "\x1b[1;2R", {0x00, 0x56}},
    {"Ctrl-F4", "\x1b[1;5S", {0x00, 0x61}},
    {"Shift-F5", "\x1b[15;2~", {0x00, 0x58}},
    {"Ctrl-F5", "\x1b[15;5~", {0x00, 0x62}},
    {"Alt-F5", "\x1b[15;3~", {0x00, 0x6C}},
    {"Shift-F10", "\x1b[21;2~", {0x00, 0x5D}},
    {"Ctrl-F10", "\x1b[21;5~", {0x00, 0x67}},
    {"Alt-F10", "\x1b[21;3~", {0x00, 0x71}},
    {"Shift-F11", "\x1b[23;2~", {0x00, 0x87}},
    {"Shift-F12", "\x1b[24;2~", {0x00, 0x88}},
    {"Ctrl-F11", "\x1b[23;5~", {0x00, 0x89}},
    {"Ctrl-F12", "\x1b[24;5~", {0x00, 0x8A}},
    {"Alt-F11", "\x1b[23;3~", {0x00, 0x8B}},
    {"Alt-F12", "\x1b[24;3~", {0x00, 0x8C}},
    {"Ctrl-F1, old SS3 form", "\x1bO5P", {0x00, 0x5E}},
    {"Shift-F2, SS3 form with 1;", "\x1bO1;2Q", {0x00, 0x55}},
    // xterm (and any terminal left) in application cursor mode.
    {"Up, SS3", "\x1bOA", {0xE0, 0x48}},
    {"Down, SS3", "\x1bOB", {0xE0, 0x50}},
    {"Right, SS3", "\x1bOC", {0xE0, 0x4D}},
    {"Left, SS3", "\x1bOD", {0xE0, 0x4B}},
    {"Home, SS3", "\x1bOH", {0xE0, 0x47}},
    {"End, SS3", "\x1bOF", {0xE0, 0x4F}},
    // tmux and screen; the Linux console's Home and End.
    {"Home, tmux", "\x1b[1~", {0xE0, 0x47}},
    {"End, tmux", "\x1b[4~", {0xE0, 0x4F}},
    // rxvt.
    {"Home, rxvt", "\x1b[7~", {0xE0, 0x47}},
    {"End, rxvt", "\x1b[8~", {0xE0, 0x4F}},
    {"F1, rxvt", "\x1b[11~", {0x00, 0x3B}},
    {"F2, rxvt", "\x1b[12~", {0x00, 0x3C}},
    {"F3, rxvt", "\x1b[13~", {0x00, 0x3D}},
    {"F4, rxvt", "\x1b[14~", {0x00, 0x3E}},
    {"Shift-F3, rxvt", "\x1b[25~", {0x00, 0x56}},
    {"Shift-F4, rxvt", "\x1b[26~", {0x00, 0x57}},
    {"Shift-F5, rxvt", "\x1b[28~", {0x00, 0x58}},
    {"Shift-F6, rxvt", "\x1b[29~", {0x00, 0x59}},
    {"Shift-F7, rxvt", "\x1b[31~", {0x00, 0x5A}},
    {"Shift-F8, rxvt", "\x1b[32~", {0x00, 0x5B}},
    {"Shift-F9, rxvt", "\x1b[33~", {0x00, 0x5C}},
    {"Shift-F10, rxvt", "\x1b[34~", {0x00, 0x5D}},
    {"Shift-F11, rxvt", "\x1b[23$", {0x00, 0x87}},
    {"Shift-F12, rxvt", "\x1b[24$", {0x00, 0x88}},
    {"Ctrl-F1, rxvt", "\x1b[11^", {0x00, 0x5E}},
    {"Ctrl-F12, rxvt", "\x1b[24^", {0x00, 0x8A}},
    {"Ctrl-Shift-F1, rxvt", "\x1b[11@", {0x00, 0x5E}},
    {"Ctrl-Home, rxvt", "\x1b[7^", {0xE0, 0x77}},
    {"Ctrl-End, rxvt", "\x1b[8^", {0xE0, 0x75}},
    {"Ctrl-PgUp, rxvt", "\x1b[5^", {0xE0, 0x84}},
    {"Ctrl-PgDn, rxvt", "\x1b[6^", {0xE0, 0x76}},
    {"Shift-Insert, rxvt", "\x1b[2$", {0xE0, 0x52}},
    {"Ctrl-Left, rxvt", "\x1bOd", {0xE0, 0x73}},
    {"Ctrl-Right, rxvt", "\x1bOc", {0xE0, 0x74}},
    {"Ctrl-Up, rxvt", "\x1bOa", {0xE0, 0x8D}},
    {"Shift-Up, rxvt", "\x1b[a", {0xE0, 0x48}},
    {"Alt-Up, rxvt", "\x1b\x1b[A", {0x00, 0x98}},
    {"Alt-F1, rxvt", "\x1b\x1b[11~", {0x00, 0x68}},
    // The Linux console.
    {"F1, Linux", "\x1b[[A", {0x00, 0x3B}},
    {"F2, Linux", "\x1b[[B", {0x00, 0x3C}},
    {"F3, Linux", "\x1b[[C", {0x00, 0x3D}},
    {"F4, Linux", "\x1b[[D", {0x00, 0x3E}},
    {"F5, Linux", "\x1b[[E", {0x00, 0x3F}},
    {"Shift-Tab, Linux", "\x1b\t", {0x00, 0x0F}},
    // The keypad in application mode.
    {"keypad Enter", "\x1bOM", {0x0D, 0xE0}},
    {"keypad 0", "\x1bOp", {0x30, 0x52}},
    {"keypad 1", "\x1bOq", {0x31, 0x4F}},
    {"keypad 5", "\x1bOu", {0x35, 0x4C}},
    {"keypad 9", "\x1bOy", {0x39, 0x49}},
    {"keypad *", "\x1bOj", {0x2A, 0x37}},
    {"keypad +", "\x1bOk", {0x2B, 0x4E}},
    {"keypad -", "\x1bOm", {0x2D, 0x4A}},
    {"keypad .", "\x1bOn", {0x2E, 0x53}},
    {"keypad /", "\x1bOo", {0x2F, 0xE0}},
    // Alt as an ESC prefix.
    {"Alt-A", "\x1b" "a", {0x00, 0x1E}},
    {"Alt-Shift-A", "\x1b" "A", {0x00, 0x1E}},
    {"Alt-P (the printer-echo key)", "\x1bp", {0x00, 0x19}},
    {"Alt-Q", "\x1bq", {0x00, 0x10}},
    {"Alt-M", "\x1bm", {0x00, 0x32}},
    {"Alt-Z", "\x1bz", {0x00, 0x2C}},
    {"Alt-1", "\x1b" "1", {0x00, 0x78}},
    {"Alt-0", "\x1b" "0", {0x00, 0x81}},
    {"Alt--", "\x1b-", {0x00, 0x82}},
    {"Alt-=", "\x1b=", {0x00, 0x83}},
    {"Alt-Enter", "\x1b\r", {0x00, 0x1C}},
    {"Alt-Backspace", "\x1b\x7f", {0x00, 0x0E}},
    {"Ctrl-Alt-A: Alt wins", "\x1b\x01", {0x00, 0x1E}},
    {"Alt-Space: a space", "\x1b ", {0x20, 0x39}},
    // Extended keys (CSI u) and modifyOtherKeys.
    {"Ctrl-Enter, CSI u", "\x1b[13;5u", {0x0A, 0x1C}},
    {"Shift-Enter, CSI u", "\x1b[13;2u", {0x0D, 0x1C}},
    {"Ctrl-Tab, CSI u", "\x1b[9;5u", {0x00, 0x94}},
    {"Shift-Tab, CSI u", "\x1b[9;2u", {0x00, 0x0F}},
    {"Ctrl-Backspace, CSI u", "\x1b[127;5u", {0x7F, 0x0E}},
    {"Ctrl-2, CSI u", "\x1b[50;5u", {0x00, 0x03}},
    {"Ctrl-6, CSI u", "\x1b[54;5u", {0x1E, 0x07}},
    {"Ctrl-Shift-A, CSI u", "\x1b[65;6u", {0x01, 0x1E}},
    {"Alt-X, CSI u", "\x1b[120;3u", {0x00, 0x2D}},
    {"Ctrl-Enter, modifyOtherKeys", "\x1b[27;5;13~", {0x0A, 0x1C}},
};
// clang-format on

std::vector<KeyEvent> events_of(std::initializer_list<const KeyCase*> cases) {
    // Keys only: a row of key_cases stands for one key, not for a beep or a report.
    std::vector<KeyEvent> events;
    for (const KeyCase* c : cases)
        events.push_back(key(c->pc.character, c->pc.scan));
    return events;
}

}  // namespace

TEST(KeyDecoder, DecodesEveryKeyOfEveryFamily) {
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.key);
        // The whole list is compared, so a row also fails when its sequence gives the right key
        // and then types some leftover bytes. No query is outstanding, which is why ESC [1;2R can
        // be Shift-F3 here.
        std::vector<KeyEvent> events = decode(c.bytes);
        EXPECT_EQ(describe(events), describe(events_of({&c})));
    }
}

TEST(KeyDecoder, KeepsASequenceSplitAcrossReads) {
    for (const KeyCase& c : key_cases) {
        SCOPED_TRACE(c.key);
        KeyDecoder decoder;
        std::vector<KeyEvent> events;
        for (char byte : c.bytes) {
            // One byte per read, NUL included. The view ends with this iteration, so the decoder
            // has to keep its own copy of a sequence it has only half seen.
            decoder.feed(std::string_view(&byte, 1), events);
            // The count starts again with each byte: Ctrl-Left, ESC [1;5D, is six bytes and takes
            // 6 times 24 = 144 ms in all, yet stays one key because no single gap reaches 25 ms.
            decoder.elapse(KeyDecoder::escape_timeout - 1ms, events);  // not quite long enough
        }
        // A full timeout brings out or drops what is still held; an Esc left over would show as an
        // extra event.
        decoder.elapse(KeyDecoder::escape_timeout, events);
        EXPECT_EQ(describe(events), describe(events_of({&c})));
    }
}

TEST(KeyDecoder, SplitsOneReadIntoAllItsKeys) {
    std::string all;
    std::vector<KeyEvent> expected;
    for (const KeyCase& c : key_cases) {
        // Appends by length, so the NUL of Ctrl-2 goes in too. A new row must be complete without
        // the timeout: a lone ESC would join the first byte of the row after it.
        all += c.bytes;
        expected.push_back(key(c.pc.character, c.pc.scan));
    }
    // As tmux sends Home End Left for one send-keys: one read of 11 bytes.
    EXPECT_EQ(describe(decode("\x1b[1~\x1b[4~\x1b[D")),
              describe({key(0xE0, 0x47), key(0xE0, 0x4F), key(0xE0, 0x4B)}));
    EXPECT_EQ(describe(decode(all)), describe(expected));
}

// The timeout is 25 ms and is reached at 25, not after it: ESC and 24 ms give nothing, one more
// millisecond gives Esc (1B,01). Before that, a following letter joins the ESC as Alt; after it,
// the letter is a key of its own.
TEST(KeyDecoder, TellsALoneEscFromASequenceByTheTimeout) {
    struct Step {
        std::string_view bytes;          // fed first
        std::chrono::milliseconds idle;  // then this much time passes
    };
    struct TimeoutCase {
        const char* name;
        // The steps run on one decoder. An empty read only lets more time pass: it does not start
        // the count again, so 24 ms and 1 ms add up to the timeout.
        std::vector<Step> steps;
        // Several ESCs in a row are settled by what follows: three alone are Esc and Alt-Esc, and
        // ESC ESC a is Esc and Alt-A, while ESC ESC [A in key_cases is one key, Alt-Up.
        std::vector<KeyEvent> expected;
    };
    // clang-format off
    const TimeoutCase cases[] = {
        {"Esc: nothing before the timeout", {{"\x1b", 24ms}}, {}},
        {"Esc at the timeout", {{"\x1b", 24ms}, {"", 1ms}}, {key(0x1B, 0x01)}},
        {"a key within the timeout is Alt with it", {{"\x1b", 24ms}, {"a", 0ms}}, {key(0x00, 0x1E)}},
        {"a key after it is a key of its own", {{"\x1b", 25ms}, {"a", 0ms}},
         {key(0x1B, 0x01), key(0x61, 0x1E)}},
        {"Esc Esc: Alt-Esc", {{"\x1b\x1b", 25ms}}, {key(0x00, 0x01)}},
        {"Esc Esc Esc: Esc, then Alt-Esc", {{"\x1b\x1b\x1b", 25ms}},
         {key(0x1B, 0x01), key(0x00, 0x01)}},
        {"Esc Esc a: Esc, then Alt-A", {{"\x1b\x1b" "a", 0ms}}, {key(0x1B, 0x01), key(0x00, 0x1E)}},
        {"ESC [ alone: Alt-[", {{"\x1b[", 25ms}}, {key(0x00, 0x1A)}},
        {"ESC O alone: Alt-O", {{"\x1bO", 25ms}}, {key(0x00, 0x18)}},
        {"a sequence cut short is dropped whole", {{"\x1b[1;5", 25ms}, {"D", 0ms}},
         {key(0x44, 0x20)}},
        {"the timeout counts from the last byte", {{"\x1b", 20ms}, {"[1;", 20ms}, {"5D", 0ms}},
         {key(0xE0, 0x73)}},
        {"Esc typed twice, apart", {{"\x1b", 30ms}, {"\x1b", 30ms}},
         {key(0x1B, 0x01), key(0x1B, 0x01)}},
        // ESC P and ESC ] begin a control string, or are Alt-P and Alt-].
        {"ESC P alone: Alt-P", {{"\x1bP", 25ms}}, {key(0x00, 0x19)}},
        {"ESC ] alone: Alt-]", {{"\x1b]", 25ms}}, {key(0x00, 0x1B)}},
        {"a string broken off by the timeout is dropped; what follows is typed",
         {{"\x1bP", 10ms}, {"ab", 25ms}, {"c", 0ms}}, {key(0x63, 0x2E)}},
        {"pauses within the timeout keep the string", {{"\x1bP", 24ms}, {"ab\x1b", 24ms}, {"\\c", 0ms}},
         {key(0x63, 0x2E)}},
        {"an ESC inside is the string's: no key of it gets out", {{"\x1b]\x1b[A\x1bP", 0ms}, {"\x1b\\c", 0ms}},
         {key(0x63, 0x2E)}},
    };
    // clang-format on
    for (const TimeoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        std::vector<KeyEvent> events;
        for (const Step& step : c.steps) {
            decoder.feed(step.bytes, events);
            // The count runs from the last byte, not from the ESC: ESC, 20 ms, [1;, 20 ms, 5D is
            // still Ctrl-Left, though 40 ms have passed since it began. When 25 ms pass after ESC
            // [1;5, the sequence is gone, and a D that comes later is typed as a letter.
            decoder.elapse(step.idle, events);
        }
        // Unlike in decode, no pause is added at the end, so the first row can expect no event
        // while its ESC is still held.
        EXPECT_EQ(describe(events), describe(c.expected));
    }
}

TEST(KeyDecoder, SaysHowLongAPartialSequenceStillWaits) {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    EXPECT_FALSE(decoder.waiting());
    decoder.feed("\x1b", events);
    EXPECT_TRUE(decoder.waiting());
    EXPECT_EQ(decoder.time_left(), 25ms);
    // 10 of the 25 ms are used up, so 15 remain.
    decoder.elapse(10ms, events);
    EXPECT_EQ(decoder.time_left(), 15ms);
    decoder.feed("[", events);  // a new byte starts the count again
    EXPECT_EQ(decoder.time_left(), 25ms);
    // The A completes Up, so the timeout has nothing left to decide.
    decoder.feed("A", events);
    EXPECT_FALSE(decoder.waiting());
    decoder.feed("\xc3", events);  // half a UTF-8 character needs no timeout
    EXPECT_FALSE(decoder.waiting());
    EXPECT_EQ(decoder.time_left(), 0ms);
    decoder.feed("\xa9", events);
    // The list has grown since the first feed: Up from the three escape bytes, then the accented e
    // as the code page's byte 82 with scan code 0.
    EXPECT_EQ(describe(events), describe({key(0xE0, 0x48), key(0x82, 0x00)}));
}

// Bytes in one read, and the events they are.
struct DecodeCase {
    const char* name;
    std::string_view bytes;
    std::vector<KeyEvent> expected;
};

// No reply is expected here, so terminal reports are dropped like unknown sequences. A key after a
// sequence marks where the dropping ends: the X10 mouse report takes the three bytes after its M,
// and only the x is typed. An ESC or a control byte inside a CSI sequence breaks it off and counts
// for itself: ESC [12 ESC [A is Up, and ESC [1 with a carriage return is Enter.
TEST(KeyDecoder, DropsUnknownSequencesWholeAndNeverTypesThem) {
    // clang-format off
    const DecodeCase cases[] = {
        {"bracketed paste markers", "\x1b[200~ab\x1b[201~", {key(0x61, 0x1E), key(0x62, 0x30)}},
        {"focus reports", "\x1b[I\x1b[O", {}},
        {"SGR mouse report", "\x1b[<0;10;5M", {}},
        {"X10 mouse report: its three bytes too", "\x1b[M !!x", {key(0x78, 0x2D)}},
        {"an unknown key number", "\x1b[99~", {}},
        {"an unknown final", "\x1b[1;5X", {}},
        {"an unknown SS3 key", "\x1bOZ", {}},
        {"the secondary device attributes", "\x1b[>84;0;0c", {}},
        {"a private mode report", "\x1b[?2026;2$y", {}},
        {"keypad 5 without NumLock", "\x1b[E", {}},
        {"a Linux console F key past F5", "\x1b[[Z", {}},
        {"an overlong sequence", "\x1b[1111111111111111111111111111111111111111111111111;1~x",
         {key(0x78, 0x2D)}},
        {"a sequence broken by ESC", "\x1b[12\x1b[A", {key(0xE0, 0x48)}},
        {"a sequence broken by a control byte", "\x1b[1\r", {key(0x0D, 0x1C)}},
        // Reports in control strings, answers to someone's queries.
        {"a colour report ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07x", {key(0x78, 0x2D)}},
        {"a colour report ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\x", {key(0x78, 0x2D)}},
        {"a version report (DCS), not Alt-P", "\x1bP>|tmux 3.3a\x1b\\x", {key(0x78, 0x2D)}},
        {"a cursor style report with no query out", "\x1bP1$r2 q\x1b\\", {}},
        {"an APC string", "\x1b_Gi=1;OK\x1b\\", {}},
        {"a mode report (DECRPM for an ANSI mode): not Shift-Insert and y", "\x1b[4;2$yx",
         {key(0x78, 0x2D)}},
    };
    // clang-format on
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(decode(c.bytes)), describe(c.expected));
    }
}

// A paste of a control string 100,000 bytes long, or of a CSI sequence that
// long, split into reads of every size: dropped whole, with only a few bytes
// held at any moment, and the key after it is the only key.
TEST(KeyDecoder, DropsControlStringsAndSequencesOfAnyLengthAcrossAnyReads) {
    std::string body;
    // The controls run from 0x08 to 0x1A and the text from 0x20 to 0x7E. That leaves out BEL
    // (0x07), which ends an OSC string, and ESC (0x1B), which begins the terminator ST. For
    // example, i = 0 gives 0x08, i = 1 gives '!', and i = 35 gives 0x18 (35 % 19 = 16), a control
    // that must not end the string either.
    for (int i = 0; body.size() < 100000; ++i)
        body += static_cast<char>(i % 7 == 0 ? 0x08 + i % 19 : 0x20 + i % 95);  // controls, text
    body += "\xC3\xA9\x90";  // UTF-8 and a lone C1 byte
    struct LongCase {
        const char* name;
        // Owned, since the rows are joined from pieces at run time; a view would outlive the
        // temporary it points to.
        std::string bytes;
    };
    // The two CSI rows are built of digits and not of body, because a control byte would break the
    // sequence off and be a key itself.
    const LongCase cases[] = {
        {"DCS, ST", "\x1bP" + body + "\x1b\\"},
        {"OSC, BEL", "\x1b]" + body + "\x07"},
        {"OSC, ST", "\x1b]" + body + "\x1b\\"},
        {"APC", "\x1b_" + body + "\x1b\\"},
        {"PM", "\x1b^" + body + "\x1b\\"},
        {"SOS", "\x1bX" + body + "\x1b\\"},
        {"ESC P and 2,000 Bs", "\x1bP" + std::string(2000, 'B') + "\x1b\\"},
        {"a CSI sequence of no key", "\x1b[" + std::string(100000, '1') + ";5m"},
        {"a mode report", "\x1b[?" + std::string(100000, '2') + ";2$y"},
    };
    for (const LongCase& c : cases) {
        // Reads of 1 cut inside the introducer and the terminator, reads of 7 cut the string into
        // many short pieces, and 4096 puts the introducer and a long stretch of text in one read.
        for (const std::size_t read : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(read));
            KeyDecoder decoder;
            std::vector<KeyEvent> events;
            const std::string bytes = c.bytes + "x";
            // The last read may be shorter: substr stops at the end of the bytes.
            for (std::size_t at = 0; at < bytes.size(); at += read) {
                decoder.feed(std::string_view(bytes).substr(at, read), events);
                // With reads of one byte, a string of 100,000 bytes gets about 40 minutes of
                // decoder time (100,000 times 24 ms), yet no gap reaches the timeout, so the
                // string must not be broken off.
                decoder.elapse(KeyDecoder::escape_timeout - 1ms, events);
                // This bound keeps a paste from growing the decoder's memory: the bytes have to be
                // dropped as they come, not gathered until the terminator. ASSERT ends the test at
                // the first failure instead of repeating it for 100,000 reads.
                ASSERT_LE(decoder.held_bytes(), 64u);
            }
            decoder.elapse(KeyDecoder::escape_timeout, events);
            ASSERT_EQ(events.size(), 1u);  // no more, and a failure that fits on a screen
            EXPECT_EQ(describe(events), describe({key(0x78, 0x2D)}));
        }
    }
}

// The answer that ends the start-up queries, however many features it lists.
TEST(KeyDecoder, TakesALongDeviceAttributesAnswer) {
    KeyDecoder decoder;
    // The device attributes close the wait, so an answer dropped for its length would leave the
    // decoder expecting replies.
    decoder.expect_reply();
    EXPECT_EQ(describe(decode(decoder, "\x1b[?65;1;2;4;6;7;8;9;15;16;17;18;21;22;28;29;52c")),
              describe({attributes()}));
    EXPECT_FALSE(decoder.reply_expected());
}

TEST(KeyDecoder, TakesTheCursorReportOnlyWhileAQueryIsOutstanding) {
    // ESC [1;5R has two meanings: Ctrl-F3, where 5 is the modifier, and the cursor at row 1,
    // column 5. The bytes do not tell which, so the decoder goes by whether a query is
    // outstanding.
    KeyDecoder decoder;
    EXPECT_EQ(describe(decode(decoder, "\x1b[1;5R")), describe({key(0x00, 0x60)}));  // Ctrl-F3
    // A report no query awaits (a late one): no key sends row 10.
    EXPECT_EQ(describe(decode(decoder, "\x1b[10;5R")), "");

    decoder.expect_reply();
    // Keys typed before the answer stay keys, in their order; tmux sends
    // them in the same read.
    EXPECT_EQ(describe(decode(decoder, "xyz\x1b[10;5R")),
              describe({key(0x78, 0x2D), key(0x79, 0x15), key(0x7A, 0x2C), report(10, 5)}));
    EXPECT_TRUE(decoder.reply_expected());
    // A cursor report does not end the wait, so a second one is taken too. As long as the wait
    // lasts, the bytes of Shift-F3 are row 1, column 2.
    EXPECT_EQ(describe(decode(decoder, "\x1b[1;2R")), describe({report(1, 2)}));
    // The device attributes do end it, so they have to be the last thing a caller asks for: a
    // cursor report after them is read as a key or dropped.
    EXPECT_EQ(describe(decode(decoder, "a\x1b[?1;2c")), describe({key(0x61, 0x1E), attributes()}));
    EXPECT_FALSE(decoder.reply_expected());
    // The device attributes ended the answers: the same bytes are Shift-F3 again.
    EXPECT_EQ(describe(decode(decoder, "\x1b[1;2R")), describe({key(0x00, 0x56)}));
    // A device-attributes answer is never a key.
    EXPECT_EQ(describe(decode(decoder, "\x1b[?64;1;2;6;22c")), describe({attributes()}));
}

// Odd answers are treated in two ways. A cursor style the terminal refuses (0$r) or one out of
// range (9) gives no event, while a mode the terminal does not know is reported with state 0; only
// a mode report with no state at all gives none. Of the type answer's three numbers the last is
// left out: 84;0;0 becomes type 84, version 0.
TEST(KeyDecoder, TakesTheTerminalsTypeAndCursorStyleWithTheQuerysAnswers) {
    // clang-format off
    const DecodeCase cases[] = {
        {"tmux 3.3a", "\x1b[1;1R\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c",
         {report(1, 1), terminal_type(84, 0), attributes()}},
        {"xterm, a steady bar", "\x1b[3;7R\x1b[>41;390;0c\x1bP1$r6 q\x1b\\\x1b[?64;1;2c",
         {report(3, 7), terminal_type(41, 390), cursor_style(6), attributes()}},
        {"a style the terminal does not know (0 $ r)", "\x1bP0$r\x1b\\\x1b[?1c", {attributes()}},
        {"a style out of range", "\x1bP1$r9 q\x1b\\\x1b[?1c", {attributes()}},
        {"keys typed among the answers stay keys", "a\x1b[>1;2cb\x1bP1$r0 q\x1b\\c",
         {key(0x61, 0x1E), terminal_type(1, 2), key(0x62, 0x30), cursor_style(0), key(0x63, 0x2E)}},
        {"synchronized updates reset, then set", "\x1b[?2026;2$y\x1b[?2026;1$y\x1b[?1c",
         {mode_report(2026, 2), mode_report(2026, 1), attributes()}},
        {"a mode the terminal does not know", "\x1b[?2026;0$y\x1b[?1c",
         {mode_report(2026, 0), attributes()}},
        {"a mode report without its state", "\x1b[?2026$y\x1b[?1c", {attributes()}},
    };
    // clang-format on
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder decoder;
        // The rows depend on this call: with no query outstanding, answers such as ESC [>84;0;0c
        // are dropped whole, as the test of unknown sequences shows.
        decoder.expect_reply();
        EXPECT_EQ(describe(decode(decoder, c.bytes)), describe(c.expected));
    }
}

// A character beyond ASCII becomes its byte in code page 437, with scan code 0. One that has no
// byte there gives a single beep, though it is three or four bytes long. The heart is glyph 3 of
// the code page, but as a key the byte 03 is Ctrl-C, so it has to beep as well.
TEST(KeyDecoder, EntersTypedUtf8AsCodePage437Bytes) {
    struct TextCase {
        const char* name;
        std::string_view bytes;
        std::vector<KeyEvent> expected;
    };
    // clang-format off
    const TextCase cases[] = {
        {"e acute", "\xc3\xa9", {key(0x82, 0x00)}},
        {"pound", "\xc2\xa3", {key(0x9C, 0x00)}},
        {"one half", "\xc2\xbd", {key(0xAB, 0x00)}},
        {"u umlaut", "\xc3\xbc", {key(0x81, 0x00)}},
        {"full block (three bytes)", "\xe2\x96\x88", {key(0xDB, 0x00)}},
        {"no-break space", "\xc2\xa0", {key(0xFF, 0x00)}},
        {"héllo£½, as tmux sends it", "h\xc3\xa9llo\xc2\xa3\xc2\xbd",
         {key(0x68, 0x23), key(0x82, 0x00), key(0x6C, 0x26), key(0x6C, 0x26), key(0x6F, 0x18),
          key(0x9C, 0x00), key(0xAB, 0x00)}},
        {"euro: not in the code page", "\xe2\x82\xac", {beep()}},
        {"a CJK character", "\xe6\x97\xa5", {beep()}},
        {"an emoji (four bytes)", "\xf0\x9f\x98\x80", {beep()}},
        {"a control-range glyph is not its control key", "\xe2\x99\xa5", {beep()}},
        {"a byte that is no UTF-8", "\xff", {beep()}},
        {"a stray continuation byte", "\x80", {beep()}},
        {"a broken character, then a key", "\xc3" "a", {beep(), key(0x61, 0x1E)}},
        {"an overlong form", "\xe0\x80\xaf", {beep()}},
        {"a surrogate", "\xed\xa0\x80", {beep()}},
        {"Alt with a character beyond ASCII: the character", "\x1b\xc3\xa9", {key(0x82, 0x00)}},
    };
    // clang-format on
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A broken character costs one beep and must not swallow the key after it: C3 needs a
        // continuation byte, the a is none, so the result is a beep and then the a.
        EXPECT_EQ(describe(decode(c.bytes)), describe(c.expected));
    }
    // Split anywhere inside a character.
    KeyDecoder decoder;
    // No time passes between these reads and none is needed: E2 96 is held until 88 completes the
    // full block, byte DB.
    std::vector<KeyEvent> events;
    decoder.feed("\xe2", events);
    decoder.feed("\x96", events);
    decoder.feed("\x88", events);
    EXPECT_EQ(describe(events), describe({key(0xDB, 0x00)}));
}

TEST(KeyDecoder, TakesBytesAsTheyComeOutsideAUtf8Locale) {
    KeyDecoderSettings latin;
    // Each byte is now a character by itself, with scan code 0: C3 A9, one accented e in UTF-8, is
    // two keys here.
    latin.utf8 = false;
    EXPECT_EQ(describe(decode("\xe9\xc3\xa9", latin)),
              describe({key(0xE9, 0x00), key(0xC3, 0x00), key(0xA9, 0x00)}));
}

TEST(KeyDecoder, TheEraseByteIsBackspaceAndTheOtherOneItsCtrlForm) {
    KeyDecoderSettings caret_h;
    // With 08 as the erase byte the two change roles: 08 is Backspace, and DEL becomes (7F,0E),
    // the pair Ctrl-Backspace has in key_cases. ESC before the erase byte is Alt-Backspace, as it
    // is with DEL by default.
    caret_h.erase = 0x08;
    EXPECT_EQ(describe(decode("\x08\x7f\x1b\x08", caret_h)),
              describe({key(0x08, 0x0E), key(0x7F, 0x0E), key(0x00, 0x0E)}));
    // DEL falls back to being Backspace when the erase byte is printable or, as in the next case,
    // zero.
    KeyDecoderSettings printable;
    printable.erase = '#';  // stty erase '#' must not make # untypeable
    EXPECT_EQ(describe(decode("#\x7f", printable)), describe({key(0x23, 0x04), key(0x08, 0x0E)}));
    KeyDecoderSettings disabled;
    // Zero means that there is no erase byte, not that NUL is one: NUL must stay Ctrl-2. The bytes
    // below are given with their length, 2, to carry that NUL.
    disabled.erase = 0;
    EXPECT_EQ(describe(decode(std::string_view("\0\x7f", 2), disabled)),
              describe({key(0x00, 0x03), key(0x08, 0x0E)}));
}

TEST(KeyDecoder, HonoursTerminfoWhereTheBuiltInTablesKnowNothing) {
    KeyDecoderSettings settings;
    // The second entry calls ESC [A F1, against the built-in table, and the decoder must still
    // answer Up (E0,48). ESC [T is not in that table, so the first entry makes it F2 (00,3C).
    settings.terminfo_keys = {{"\x1b[T", {0x00, 0x3C}}, {"\x1b[A", {0x00, 0x3B}}};
    // A sequence only terminfo knows is its key; a built-in one stays built in.
    EXPECT_EQ(describe(decode("\x1b[T\x1b[A", settings)),
              describe({key(0x00, 0x3C), key(0xE0, 0x48)}));
    // Without the settings the same bytes are an unknown sequence and vanish, which shows that the
    // F2 above came from the entry.
    EXPECT_EQ(describe(decode("\x1b[T")), describe({}));
}

TEST(KeyDecoder, ReadsTheEscapeSequencesTerminfoNamesForTheKeys) {
    // These lists come from terminal descriptions found by name. An unknown name gives an empty
    // list, so the checks below fail on a system that lacks either description.
    std::vector<TerminfoKey> xterm = terminfo_keys("xterm-256color");
    std::vector<TerminfoKey> linux_console = terminfo_keys("linux");
    // Looks for the sequence and its key together, anywhere in the list: order, duplicates and
    // further entries do not matter.
    auto has = [](const std::vector<TerminfoKey>& keys, std::string_view sequence, PcKey pc) {
        for (const TerminfoKey& k : keys)
            if (k.sequence == sequence && k.key == pc)
                return true;
        return false;
    };
    // This is Home in the form of application cursor mode, ESC O H, not the ESC [H of normal mode.
    EXPECT_TRUE(has(xterm, "\x1bOH", {0xE0, 0x47}));
    EXPECT_TRUE(has(xterm, "\x1b[1;5D", {0xE0, 0x73}));
    EXPECT_TRUE(has(linux_console, "\x1b[[A", {0x00, 0x3B}));
    EXPECT_TRUE(has(linux_console, "\x1b\t", {0x00, 0x0F}));
    // An entry that began with an ordinary byte could claim a key that is typed as itself. Calling
    // front also needs a sequence that is not empty.
    for (const TerminfoKey& k : xterm)
        EXPECT_EQ(k.sequence.front(), '\x1b');
    // A name with no description, the empty name included, is no error: the list is empty, and a
    // decoder given it has its built-in tables alone.
    EXPECT_TRUE(terminfo_keys("no-such-terminal-here").empty());
    EXPECT_TRUE(terminfo_keys("").empty());
}
