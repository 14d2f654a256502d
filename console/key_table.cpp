#include "console/key_table.h"

#include <array>

namespace {

constexpr KeyMeaning typed_code(std::uint8_t code) { return typed_key(code); }
constexpr KeyMeaning edit_code(EditCode code) { return edit_key(code); }
constexpr KeyMeaning beep_key{KeyAction::beep};
constexpr KeyMeaning function_key{KeyAction::key_text};

// By character code. Row 0 is the pair (0, 0), which the BIOS stores for
// Ctrl-Break; every other pair with character code 0 is an extended key.
constexpr std::array<KeyMeaning, 32> control_codes = {{
    edit_code(EditCode::stop),          // 0  Ctrl-Break
    typed_code(1),                      // 1  Ctrl-A
    edit_code(EditCode::word_left),     // 2  Ctrl-B
    edit_code(EditCode::stop),          // 3  Ctrl-C
    typed_code(4),                      // 4  Ctrl-D
    edit_code(EditCode::erase_to_end),  // 5  Ctrl-E
    edit_code(EditCode::word_right),    // 6  Ctrl-F
    edit_code(EditCode::bell),          // 7  Ctrl-G
    edit_code(EditCode::backspace),     // 8  Backspace, Ctrl-H
    edit_code(EditCode::tab),           // 9  Tab, Ctrl-I
    edit_code(EditCode::no_op),         // 10 Ctrl-Enter, Ctrl-J
    edit_code(EditCode::home),          // 11 Ctrl-K
    edit_code(EditCode::clear),         // 12 Ctrl-L
    edit_code(EditCode::enter),         // 13 Enter, Ctrl-M
    edit_code(EditCode::end),           // 14 Ctrl-N
    typed_code(15),                     // 15 Ctrl-O
    typed_code(16),                     // 16 Ctrl-P
    typed_code(17),                     // 17 Ctrl-Q
    edit_code(EditCode::insert_mode),   // 18 Ctrl-R
    typed_code(19),                     // 19 Ctrl-S
    edit_code(EditCode::key_labels),    // 20 Ctrl-T
    edit_code(EditCode::erase_line),    // 21 Ctrl-U
    typed_code(22),                     // 22 Ctrl-V
    typed_code(23),                     // 23 Ctrl-W
    typed_code(24),                     // 24 Ctrl-X
    typed_code(25),                     // 25 Ctrl-Y
    typed_code(26),                     // 26 Ctrl-Z
    edit_code(EditCode::erase_line),    // 27 Esc
    edit_code(EditCode::right),         // 28 Ctrl-backslash
    edit_code(EditCode::left),          // 29 Ctrl-]
    edit_code(EditCode::up),            // 30 Ctrl-^
    edit_code(EditCode::down),          // 31 Ctrl-_
}};

// Extended keys by scan code; a scan code in no row has no effect.
struct ScanRange {
    std::uint8_t first;
    std::uint8_t last;
    KeyMeaning meaning;
};

// clang-format off
constexpr ScanRange extended_keys[] = {
    {0x47, 0x47, edit_code(EditCode::home)},         // Home
    {0x4F, 0x4F, edit_code(EditCode::end)},          // End
    {0x4B, 0x4B, edit_code(EditCode::left)},         // Left
    {0x4D, 0x4D, edit_code(EditCode::right)},        // Right
    {0x52, 0x52, edit_code(EditCode::insert_mode)},  // Insert
    {0x53, 0x53, edit_code(EditCode::delete_at)},    // Delete
    {0x73, 0x73, edit_code(EditCode::word_left)},    // Ctrl-Left
    {0x74, 0x74, edit_code(EditCode::word_right)},   // Ctrl-Right
    {0x75, 0x75, edit_code(EditCode::erase_to_end)}, // Ctrl-End
    {0x48, 0x48, edit_code(EditCode::up)},           // Up
    {0x50, 0x50, edit_code(EditCode::down)},         // Down
    {0x77, 0x77, edit_code(EditCode::clear)},        // Ctrl-Home
    {0x76, 0x76, edit_code(EditCode::page_down)},    // Ctrl-PgDn
    {0x03, 0x03, beep_key},                          // Ctrl-2
    {0x0F, 0x0F, beep_key},                          // Shift-Tab
    {0x49, 0x49, beep_key},                          // PgUp
    {0x51, 0x51, beep_key},                          // PgDn
    {0x72, 0x72, beep_key},                          // Ctrl-PrtSc
    {0x78, 0x83, beep_key},                          // Alt-1 to Alt-=
    {0x84, 0x84, beep_key},                          // Ctrl-PgUp
    {0x54, 0x71, beep_key},                          // Shift-, Ctrl- and Alt-F1 to F10
    {0x3B, 0x44, function_key},                      // F1 to F10
    {0x85, 0x86, function_key},                      // F11, F12
    {0x87, 0x8C, beep_key},                          // Shift-, Ctrl- and Alt-F11, F12
    {0x10, 0x19, beep_key},                          // Alt-Q to Alt-P
    {0x1E, 0x26, beep_key},                          // Alt-A to Alt-L
    {0x2C, 0x32, beep_key},                          // Alt-Z to Alt-M
};
// clang-format on

KeyMeaning translate_extended(std::uint8_t scan) {
    for (const ScanRange& range : extended_keys)
        if (scan >= range.first && scan <= range.last)
            return range.meaning;
    return {};
}

}  // namespace

KeyMeaning translate_control_code(std::uint8_t code) {
    return code < control_codes.size() ? control_codes[code] : typed_code(code);
}

KeyMeaning translate_key(PcKey key, bool enhanced) {
    if (key.character == 0)
        return key.scan == 0 ? control_codes[0] : translate_extended(key.scan);
    // An extended key always carries its scan code; 224 or 240 without one is
    // the character itself (alpha, the identity sign), typed like any other.
    if (enhanced && (key.character == 224 || key.character == 240) && key.scan != 0)
        return translate_extended(key.scan);
    if (key.character < 32)
        return control_codes[key.character];
    // 253 is dropped as if no key had come.
    if (key.character == 253)
        return {};
    return typed_code(key.character);
}
