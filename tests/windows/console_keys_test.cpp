// The console's key records as the PC keyboard's scan codes, and what the PC
// keyboard then makes of them.
#include "platform/windows/console_keys.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc/scan_code_reader.h"

namespace {

// Builds console key records by hand, runs them through ConsoleKeys::translate and checks what
// comes out. The first test compares the scan codes and characters as text, row by row from a
// table. The second passes the same kind of events on to a ScanCodeReader, one code at a time, and
// compares the finished key pairs. Translator and reader both carry state from one record to the
// next, so the order of the records is part of what is tested.
KEY_EVENT_RECORD record(bool down, WORD key, WORD scan, DWORD state = 0, wchar_t typed = 0,
                        WORD repeats = 1) {
    KEY_EVENT_RECORD r{};
    r.bKeyDown = down ? TRUE : FALSE;
    r.wRepeatCount = repeats;
    r.wVirtualKeyCode = key;
    r.wVirtualScanCode = scan;
    r.uChar.UnicodeChar = typed;
    r.dwControlKeyState = state;
    return r;
}

// The codes of the events, as "E0 46 | E0 C6", and a character after "=".
std::string codes_of(const std::vector<KeyBytes>& events) {
    std::string out;
    for (const KeyBytes& event : events) {
        if (!out.empty())
            out += " | ";
        for (std::uint8_t i = 0; i < event.count; ++i) {
            // Exactly enough for a space, two hex digits and the closing null.
            char hex[4];
            std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", event.codes[i]);
            out += hex;
        }
        // Zero counts as a character and would print "=0". A key that types nothing must therefore
        // carry a negative value other than foreign_character, and then only its codes are
        // printed.
        if (event.character >= 0)
            out += "=" + std::to_string(event.character);
        else if (event.character == foreign_character)
            out += "=foreign";
    }
    return out;
}

constexpr DWORD ctrl = LEFT_CTRL_PRESSED;
constexpr DWORD enhanced = ENHANCED_KEY;

}  // namespace

TEST(ConsoleKeys, RecordsBecomeThePcKeyboardsScanCodes) {
    struct Case {
        const char* name;
        std::vector<KEY_EVENT_RECORD> records;
        const char* codes;
    };
    // A release is the press code plus 0x80: 1E becomes 9E. A bar separates events, a space the
    // codes within one, so "E0 46 E0 C6" is a single event holding press and release together, and
    // the later release of that key adds nothing.
    const Case cases[] = {
        {"a letter, pressed and released",
         {record(true, 'A', 0x1E, 0, 'a'), record(false, 'A', 0x1E, 0, 'a')},
         "1E=97 | 9E"},
        {"a grey key after 0xE0",
         {record(true, VK_HOME, 0x47, enhanced), record(false, VK_HOME, 0x47, enhanced)},
         "E0 47 | E0 C7"},
        {"the keypad's Home is the plain key",
         {record(true, VK_HOME, 0x47), record(false, VK_HOME, 0x47)},
         "47 | C7"},
        {"Pause: its whole sequence on the press, nothing on the release",
         {record(true, VK_PAUSE, 0x45), record(false, VK_PAUSE, 0x45)},
         "E1 1D 45 E1 9D C5"},
        {"Ctrl+Break as the console gives it: VK_CANCEL, scan 0x46, enhanced",
         {record(true, VK_CONTROL, 0x1D, ctrl), record(true, VK_CANCEL, 0x46, ctrl | enhanced),
          record(false, VK_CANCEL, 0x46, ctrl | enhanced), record(false, VK_CONTROL, 0x1D, 0)},
         "1D | E0 46 E0 C6 | 9D"},
        {"Num Lock, which the console marks enhanced, is the PC's plain key",
         {record(true, VK_NUMLOCK, 0x45, enhanced)},
         "45"},
        {"the right Ctrl after 0xE0",
         {record(true, VK_CONTROL, 0x1D, RIGHT_CTRL_PRESSED | enhanced),
          record(false, VK_CONTROL, 0x1D, enhanced)},
         "E0 1D | E0 9D"},
        {"Ctrl-PrtSc",
         {record(true, VK_CONTROL, 0x1D, ctrl), record(true, VK_SNAPSHOT, 0x37, ctrl | enhanced)},
         "1D | E0 37"},
        {"Ctrl-C is a key with its character code",
         {record(true, VK_CONTROL, 0x1D, ctrl), record(true, 'C', 0x2E, ctrl, 3)},
         "1D | 2E=3"},
        {"a held key's repeats", {record(true, 'X', 0x2D, 0, 'x', 3)}, "2D=120 | 2D=120 | 2D=120"},
        {"a character of code page 437 typed on a key",
         {record(true, 0xBA, 0x27, 0, L'\u00E9')},
         "27=130"},
        {"a character code page 437 lacks", {record(true, 0xBA, 0x27, 0, L'\u20AC')}, "27=foreign"},
        {"pasted text with no key: the pair with scan code 0",
         {record(true, VK_PACKET, 0, 0, L'\u00FC'), record(false, VK_PACKET, 0, 0, L'\u00FC')},
         "00=129"},
        {"Alt and the keypad: the keypad's codes, whatever the console composed",
         {record(true, VK_MENU, 0x38, LEFT_ALT_PRESSED),
          record(true, VK_NUMPAD2, 0x50, LEFT_ALT_PRESSED),
          record(false, VK_NUMPAD2, 0x50, LEFT_ALT_PRESSED),
          record(false, VK_MENU, 0x38, 0, L'\u263A')},
         "38 | 50 | D0 | B8"},
        {"Ctrl held before the program saw its press counts",
         {record(true, 'S', 0x1F, ctrl, 19)},
         "1D | 1F=19"},
        {"and its release is seen from the state as well",
         {record(true, 'S', 0x1F, ctrl, 19), record(true, 'S', 0x1F, 0, 's')},
         "1D | 1F=19 | 9D | 1F=115"},
        {"a Shift key: one Shift flag for both",
         {record(true, VK_SHIFT, 0x36, SHIFT_PRESSED), record(true, 'A', 0x1E, SHIFT_PRESSED, 'A'),
          record(false, VK_SHIFT, 0x36, 0)},
         "2A | 1E=65 | AA"},
    };
    for (const Case& c : cases) {
        // A new translator for each row, because a held Ctrl is remembered. The row "Ctrl held
        // before the program saw its press counts" ends with Ctrl down; with a shared translator
        // the row after it would lack its leading 1D.
        ConsoleKeys keys;
        // Gathers the events of all the row's records, which relies on translate appending to the
        // vector.
        std::vector<KeyBytes> events;
        for (const KEY_EVENT_RECORD& r : c.records)
            keys.translate(r, events);
        EXPECT_EQ(codes_of(events), c.codes) << c.name;
    }
}

// The codes go through the PC keyboard's reader as the browser's do: the
// pairs of the BIOS keyboard service come out.
TEST(ConsoleKeys, TheReaderMakesTheBiosPairsOfThem) {
    // Both objects last for the whole sequence: Ctrl, Alt and the keypad digits span several
    // records.
    ConsoleKeys keys;
    ScanCodeReader reader;
    std::vector<PcKey> pairs;
    for (const KEY_EVENT_RECORD& r :
         {record(true, VK_LEFT, 0x4B, enhanced), record(false, VK_LEFT, 0x4B, enhanced),
          record(true, VK_LEFT, 0x4B), record(true, VK_RETURN, 0x1C, 0, 13),
          record(true, VK_CONTROL, 0x1D, ctrl), record(true, VK_END, 0x4F, ctrl | enhanced),
          record(true, 'C', 0x2E, ctrl, 3), record(false, VK_CONTROL, 0x1D, 0),
          record(true, VK_MENU, 0x38, LEFT_ALT_PRESSED),
          record(true, VK_NUMPAD6, 0x4D, LEFT_ALT_PRESSED),
          record(false, VK_NUMPAD6, 0x4D, LEFT_ALT_PRESSED),
          record(true, VK_NUMPAD5, 0x4C, LEFT_ALT_PRESSED),
          record(false, VK_NUMPAD5, 0x4C, LEFT_ALT_PRESSED),
          record(false, VK_MENU, 0x38, 0, 'A')}) {
        // Emptied for each record, since translate appends and the reader would otherwise get
        // earlier codes twice.
        std::vector<KeyBytes> events;
        keys.translate(r, events);
        // Most codes complete no pair: an E0 prefix, a release or a modifier gives an empty
        // optional. The fourteen records yield six pairs.
        for (const KeyBytes& bytes : events)
            for (std::uint8_t i = 0; i < bytes.count; ++i)
                if (std::optional<PcKey> pair =
                        reader.read(bytes.codes[i], bytes.character, nullptr))
                    pairs.push_back(*pair);
    }
    // Each pair is character, then scan code. The grey Left has 0xE0 as its character, the
    // keypad's has 0. Ctrl turns End's 0x4F into 0x75. Alt with keypad 6 and 5 makes 6 * 10 + 5 =
    // 65 when Alt is released, with scan code 0.
    const std::vector<PcKey> expected = {{0xE0, 0x4B}, {0, 0x4B}, {13, 0x1C},
                                         {0xE0, 0x75}, {3, 0x2E}, {65, 0}};
    EXPECT_EQ(pairs, expected);
}
