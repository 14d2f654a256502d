/*
 * Turns the program's value types into one-line text for assertion messages. Structures show their
 * fields between braces, with bytes and bit patterns in zero-padded hexadecimal. Enumerations show
 * a name, and most fall back to the number when the value has none. The helpers in the unnamed
 * namespace supply the digits and names, and the PrintTo overloads write them to the stream
 * GoogleTest passes in.
 */
#include "tests/support/printers.h"

#include <cstdio>
#include <string>

#include "arithmetic/extended.h"
#include "console/codes.h"
#include "console/key_table.h"
#include "console/text_screen.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "runtime/message_table.h"

namespace {

// Pads with zeros to at least `digits` places and never cuts a longer value: hex(7, 2) gives "07",
// hex(0x123, 2) gives "123". The buffer holds any 32-bit value as long as `digits` stays below 24.
std::string hex(unsigned value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// Null for a code without a name; print_code tests for it and prints the number instead.
const char* name_of(ControlCode code) {
    switch (code) {
    case ControlCode::bell:
        return "bell";
    case ControlCode::backspace:
        return "backspace";
    case ControlCode::tab:
        return "tab";
    case ControlCode::line_feed:
        return "line_feed";
    case ControlCode::home:
        return "home";
    case ControlCode::form_feed:
        return "form_feed";
    case ControlCode::carriage_return:
        return "carriage_return";
    case ControlCode::key_labels:
        return "key_labels";
    case ControlCode::cursor_right:
        return "cursor_right";
    case ControlCode::cursor_left:
        return "cursor_left";
    case ControlCode::cursor_up:
        return "cursor_up";
    case ControlCode::cursor_down:
        return "cursor_down";
    case ControlCode::echo_marker:
        return "echo_marker";
    }
    return nullptr;
}

// Never null, unlike the overload above: the callers stream the result directly, and a null char
// pointer must not be streamed.
const char* name_of(KeyAction action) {
    switch (action) {
    case KeyAction::nothing:
        return "nothing";
    case KeyAction::typed:
        return "typed";
    case KeyAction::edit:
        return "edit";
    case KeyAction::beep:
        return "beep";
    case KeyAction::key_text:
        return "key_text";
    }
    return "KeyAction?";
}

// A code the enumeration does not name shows as its number.
template <typename Code> void print_code(Code code, std::ostream* out) {
    if (const char* name = name_of(code))
        *out << name << " (" << static_cast<unsigned>(code) << ")";
    else
        *out << "code " << static_cast<unsigned>(code);
}

}  // namespace

void PrintTo(const PcKey& key, std::ostream* out) {
    *out << "PcKey{character 0x" << hex(key.character, 2) << ", scan 0x" << hex(key.scan, 2) << "}";
}

// Each held key adds its name and a blank, so Ctrl with Alt prints "ShiftState{Ctrl Alt }" and no
// key at all prints "ShiftState{}".
void PrintTo(const ShiftState& shift, std::ostream* out) {
    *out << "ShiftState{" << (shift.shift ? "Shift " : "") << (shift.ctrl ? "Ctrl " : "")
         << (shift.alt ? "Alt " : "") << "}";
}

void PrintTo(const Cell& cell, std::ostream* out) {
    *out << "Cell{character 0x" << hex(cell.character, 2);
    // Only printable ASCII is repeated as a character: 0x41 prints as "character 0x41 'A'", while
    // 0x07 or 0xDB stays hexadecimal, so that no control or high byte reaches the test log.
    if (cell.character >= 0x20 && cell.character < 0x7F)
        *out << " '" << static_cast<char>(cell.character) << "'";
    *out << ", attribute 0x" << hex(cell.attribute, 2) << "}";
}

// The conversion to unsigned matters for byte-sized fields, which a stream would write as
// characters instead of digits.
void PrintTo(const CursorShape& shape, std::ostream* out) {
    *out << "CursorShape{lines " << unsigned{shape.start_line} << " to " << unsigned{shape.end_line}
         << "}";
}

void PrintTo(const DisplayMode& mode, std::ostream* out) {
    *out << "DisplayMode{" << (mode.text ? "text" : "graphics") << ", " << mode.columns << " x "
         << mode.rows << "}";
}

void PrintTo(const TextAttribute& attribute, std::ostream* out) {
    *out << "TextAttribute{0x" << hex(attribute.value, 2) << "}";
}

// By number only: a new edit code needs no row here (console/codes.h names it).
void PrintTo(EditCode code, std::ostream* out) {
    *out << "edit code " << static_cast<unsigned>(code);
}

void PrintTo(ControlCode code, std::ostream* out) { print_code(code, out); }

void PrintTo(KeyAction action, std::ostream* out) { *out << name_of(action); }

// Shows the field that belongs to the action first, then a field the action does not use if it is
// set. Two meanings that differ only in such a field therefore still print differently. A typed
// 0x41 with no edit code gives "KeyMeaning{typed 0x41}".
void PrintTo(const KeyMeaning& meaning, std::ostream* out) {
    *out << "KeyMeaning{" << name_of(meaning.action);
    if (meaning.action == KeyAction::typed)
        *out << " 0x" << hex(meaning.character, 2);
    // For an edit the code is printed even when it is zero, since it is what the action is about.
    if (meaning.action == KeyAction::edit) {
        *out << " ";
        PrintTo(meaning.edit, out);
    }
    if (meaning.action != KeyAction::typed && meaning.character != 0)
        *out << ", character 0x" << hex(meaning.character, 2);
    if (meaning.action != KeyAction::edit && meaning.edit != EditCode{})
        *out << ", edit code " << static_cast<unsigned>(meaning.edit);
    *out << "}";
}

// The helper takes an unsigned, so the 64-bit significand goes out as two 32-bit halves. Both are
// padded to eight digits, or the zeros at the top of the lower half would be lost:
// 0x8000000000000001 prints as 80000000 followed by 00000001.
void PrintTo(const Extended& value, std::ostream* out) {
    *out << "Extended{significand 0x" << hex(static_cast<unsigned>(value.significand >> 32), 8)
         << hex(static_cast<unsigned>(value.significand & 0xFFFFFFFF), 8)
         << ", sign and exponent 0x" << hex(value.sign_exponent, 4) << "}";
}

// Every case returns, so the line after the switch is reached only by a value without a case,
// which then shows as its number. A case that used break would print both.
void PrintTo(MessageClass message_class, std::ostream* out) {
    switch (message_class) {
    case MessageClass::numbered_error:
        *out << "numbered_error";
        return;
    case MessageClass::error_text:
        *out << "error_text";
        return;
    case MessageClass::run_time_text:
        *out << "run_time_text";
        return;
    case MessageClass::internal_error:
        *out << "internal_error";
        return;
    case MessageClass::no_line_number:
        *out << "no_line_number";
        return;
    case MessageClass::start_up_failure:
        *out << "start_up_failure";
        return;
    case MessageClass::fatal:
        *out << "fatal";
        return;
    case MessageClass::unassigned:
        *out << "unassigned";
        return;
    }
    *out << "MessageClass " << static_cast<unsigned>(message_class);
}

// Built like the MessageClass overload: a new error without a case here still prints, as its
// number.
void PrintTo(DeviceError error, std::ostream* out) {
    switch (error) {
    case DeviceError::none:
        *out << "none";
        return;
    case DeviceError::io:
        *out << "io";
        return;
    case DeviceError::permission:
        *out << "permission";
        return;
    case DeviceError::unavailable:
        *out << "unavailable";
        return;
    case DeviceError::disk_full:
        *out << "disk_full";
        return;
    case DeviceError::timeout:
        *out << "timeout";
        return;
    case DeviceError::reader_gone:
        *out << "reader_gone";
        return;
    case DeviceError::no_printer:
        *out << "no_printer";
        return;
    case DeviceError::printer_stopped:
        *out << "printer_stopped";
        return;
    }
    *out << "DeviceError " << static_cast<unsigned>(error);
}

void PrintTo(ArithmeticBackend backend, std::ostream* out) {
    *out << (backend == ArithmeticBackend::hardware ? "hardware" : "software");
}
