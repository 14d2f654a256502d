#include "platform/windows/console_keys.h"

#include "platform/windows/windows_glyphs.h"

namespace {

constexpr std::uint8_t extended_prefix = 0xE0;
constexpr std::uint8_t release_bit = 0x80;
constexpr std::uint8_t ctrl_code = 0x1D;
constexpr std::uint8_t left_shift_code = 0x2A;
constexpr std::uint8_t alt_code = 0x38;
constexpr std::uint8_t num_lock_code = 0x45;
constexpr std::uint8_t scroll_lock_code = 0x46;

KeyBytes event_of(std::initializer_list<std::uint8_t> codes, int character = no_character) {
    KeyBytes event;
    for (std::uint8_t code : codes)
        event.codes[event.count++] = code;
    event.character = character;
    return event;
}

void shift_key(bool& held, bool now, bool grey, std::uint8_t code, std::vector<KeyBytes>& events) {
    if (held == now)
        return;
    held = now;
    const auto byte = static_cast<std::uint8_t>(now ? code : code | release_bit);
    events.push_back(grey ? event_of({extended_prefix, byte}) : event_of({byte}));
}

bool is_shift_key(WORD key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LSHIFT ||
           key == VK_RSHIFT || key == VK_LCONTROL || key == VK_RCONTROL || key == VK_LMENU ||
           key == VK_RMENU;
}

}  // namespace

void ConsoleKeys::follow_control_state(DWORD state, std::vector<KeyBytes>& events) {
    shift_key(left_ctrl_, (state & LEFT_CTRL_PRESSED) != 0, false, ctrl_code, events);
    shift_key(right_ctrl_, (state & RIGHT_CTRL_PRESSED) != 0, true, ctrl_code, events);
    shift_key(left_alt_, (state & LEFT_ALT_PRESSED) != 0, false, alt_code, events);
    shift_key(right_alt_, (state & RIGHT_ALT_PRESSED) != 0, true, alt_code, events);
    shift_key(shift_, (state & SHIFT_PRESSED) != 0, false, left_shift_code, events);
}

void ConsoleKeys::translate(const KEY_EVENT_RECORD& record, std::vector<KeyBytes>& events) {
    const bool down = record.bKeyDown != FALSE;
    const WORD key = record.wVirtualKeyCode;
    const DWORD state = record.dwControlKeyState;
    const bool enhanced = (state & ENHANCED_KEY) != 0;
    const auto code = static_cast<std::uint8_t>(record.wVirtualScanCode & 0x7F);
    const wchar_t typed = record.uChar.UnicodeChar;

    if (is_shift_key(key)) {
        // The shift key itself, with its side, as the state after it says.
        const bool right = enhanced;
        if (key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT) {
            // One Shift flag: the PC's left Shift stands for either.
            shift_key(shift_, (state & SHIFT_PRESSED) != 0, false, left_shift_code, events);
        } else if (key == VK_CONTROL || key == VK_LCONTROL || key == VK_RCONTROL) {
            shift_key(right ? right_ctrl_ : left_ctrl_, down, right, ctrl_code, events);
        } else {
            // Alt and the keypad's digits: the reader composes the character
            // itself, as the PC does, from the keypad's scan codes.
            shift_key(right ? right_alt_ : left_alt_, down, right, alt_code, events);
        }
        return;
    }
    follow_control_state(state, events);

    const int repeats = down ? std::max<int>(record.wRepeatCount, 1) : 1;
    for (int i = 0; i < repeats; ++i) {
        // Pause sends its whole sequence on the press, nothing on the release;
        // with Ctrl the key is Break (the console gives VK_CANCEL for it).
        if (key == VK_PAUSE) {
            if (down)
                events.push_back(event_of({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
            continue;
        }
        if (key == VK_CANCEL) {
            if (down)
                events.push_back(event_of({extended_prefix, scroll_lock_code, extended_prefix,
                                           scroll_lock_code | release_bit}));
            continue;
        }
        // A character with no key of its own (a paste of text the layout
        // cannot type, an input method): the BIOS pair with scan code 0.
        if (code == 0 || key == VK_PACKET) {
            if (down && typed != 0) {
                const int character = pc_character_for(typed);
                events.push_back(event_of({0x00}, character < 0 ? foreign_character : character));
            }
            continue;
        }
        const auto byte = static_cast<std::uint8_t>(down ? code : code | release_bit);
        // The console marks Num Lock as enhanced; on the PC it is a plain key.
        const bool grey = enhanced && code != num_lock_code;
        int character = no_character;
        if (down && typed != 0) {
            character = pc_character_for(typed);
            if (character < 0)
                character = foreign_character;
        }
        events.push_back(grey ? event_of({extended_prefix, byte}, character)
                              : event_of({byte}, character));
    }
}
