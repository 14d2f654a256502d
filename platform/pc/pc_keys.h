// The PC keyboard's facts, for every backend: the scan codes it sends (with
// the 0xE0 and 0xE1 prefixes and the release bit), and the (character code,
// scan code) pairs the BIOS's extended keyboard service puts in the
// type-ahead buffer for each key, plain and with Shift, Ctrl or Alt.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace pc_scan {

inline constexpr std::uint8_t release_bit = 0x80;      // set in the code of a key's release
inline constexpr std::uint8_t extended_prefix = 0xE0;  // before the grey keys' codes
inline constexpr std::uint8_t pause_prefix = 0xE1;     // before the Pause key's Ctrl and Num Lock

inline constexpr std::uint8_t escape = 0x01;
inline constexpr std::uint8_t backspace = 0x0E;
inline constexpr std::uint8_t tab = 0x0F;
inline constexpr std::uint8_t enter = 0x1C;  // after 0xE0: the keypad's Enter
inline constexpr std::uint8_t ctrl = 0x1D;   // after 0xE0: the right Ctrl
inline constexpr std::uint8_t left_shift = 0x2A;
inline constexpr std::uint8_t slash = 0x35;  // after 0xE0: the keypad's /
inline constexpr std::uint8_t right_shift = 0x36;
inline constexpr std::uint8_t keypad_star = 0x37;  // after 0xE0: PrtSc
inline constexpr std::uint8_t alt = 0x38;          // after 0xE0: the right Alt
inline constexpr std::uint8_t space = 0x39;
inline constexpr std::uint8_t caps_lock = 0x3A;
inline constexpr std::uint8_t f1 = 0x3B;           // to F10 at 0x44
inline constexpr std::uint8_t num_lock = 0x45;     // after 0xE1 and Ctrl: Pause
inline constexpr std::uint8_t scroll_lock = 0x46;  // after 0xE0: Break (Ctrl+Pause)
inline constexpr std::uint8_t home = 0x47;         // the keypad's 7; after 0xE0 the grey Home
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t page_up = 0x49;
inline constexpr std::uint8_t keypad_minus = 0x4A;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t keypad_5 = 0x4C;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t keypad_plus = 0x4E;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t page_down = 0x51;
inline constexpr std::uint8_t insert = 0x52;
inline constexpr std::uint8_t del = 0x53;
inline constexpr std::uint8_t sys_req = 0x54;  // Alt+PrtSc
inline constexpr std::uint8_t key_102 = 0x56;  // the 102nd key, beside the left Shift
inline constexpr std::uint8_t f11 = 0x57;
inline constexpr std::uint8_t f12 = 0x58;

}  // namespace pc_scan

// Which of a key's four words: the keyboard service reports one per key
// press, Alt's over Ctrl's over Shift's when several are held.
enum class KeyForm : std::uint8_t { plain, shift, ctrl, alt };

// The pair the key with this scan code gives in this form (extended: its code
// came after 0xE0, a grey key); none where the combination puts nothing in
// the buffer (a shift or lock key, Ctrl with most digits, ...).
std::optional<PcKey> pc_key_pair(std::uint8_t scan, bool extended, KeyForm form);

// The scan code of the key of the US layout's main block that types this
// printable ASCII character (0x20 to 0x7E), with or without Shift.
std::uint8_t us_scan_code(char character);

// What the layout made a key press type, for bios_key.
inline constexpr int no_character = -1;  // the key types no character of its own
// A character the PC character set lacks: the keyboard refuses it with the beep.
inline constexpr int foreign_character = -2;
// The key types nothing itself (a dead key, a composition's step): silently.
inline constexpr int silent_character = -3;

// The BIOS pair for a key press, from its scan code (extended: it came after
// 0xE0), the shift flags and the character the layout makes it type, if any
// (a code page 437 byte); nothing for a key that puts no pair in the buffer
// (a shift key, a release, a combination without a meaning).
std::optional<PcKey> bios_key(std::uint8_t code, bool extended, ShiftState shift, int character);
