#include "platform/posix/key_decoder.h"

#include <array>
#include <optional>

#include "platform/pc/cp437.h"
#include "platform/pc/pc_keys.h"

namespace {

constexpr std::uint8_t escape_byte = 0x1B;
constexpr std::uint8_t delete_byte = 0x7F;

std::uint8_t scan_code_of(char32_t character) { return us_scan_code(static_cast<char>(character)); }

// A printable ASCII character as the PC types it.
PcKey typed(char32_t character) {
    return {static_cast<std::uint8_t>(character), scan_code_of(character)};
}

// The keys that escape sequences name, and what the PC's enhanced keyboard
// reports for each with no modifier, Shift, Ctrl or Alt (when several are
// held, Alt wins over Ctrl and Ctrl over Shift, as the keyboard service
// reports one form per key). The grey cursor block reports the character
// code E0.
enum class Named : std::uint8_t {
    home,
    up,
    page_up,
    left,
    right,
    end,
    down,
    page_down,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    tab,
    enter,
    keypad_enter,
    backspace,
    escape,
};

// Each named key's scan code, and whether it comes after 0xE0 (the grey keys).
struct NamedScan {
    std::uint8_t scan;
    bool extended;
};

constexpr NamedScan named_scans[] = {
    {pc_scan::home, true},    {pc_scan::up, true},         {pc_scan::page_up, true},
    {pc_scan::left, true},    {pc_scan::right, true},      {pc_scan::end, true},
    {pc_scan::down, true},    {pc_scan::page_down, true},  {pc_scan::insert, true},
    {pc_scan::del, true},     {pc_scan::f1, false},        {pc_scan::f1 + 1, false},
    {pc_scan::f1 + 2, false}, {pc_scan::f1 + 3, false},    {pc_scan::f1 + 4, false},
    {pc_scan::f1 + 5, false}, {pc_scan::f1 + 6, false},    {pc_scan::f1 + 7, false},
    {pc_scan::f1 + 8, false}, {pc_scan::f1 + 9, false},    {pc_scan::f11, false},
    {pc_scan::f12, false},    {pc_scan::tab, false},       {pc_scan::enter, false},
    {pc_scan::enter, true},   {pc_scan::backspace, false}, {pc_scan::escape, false},
};

// Modifier bits as xterm encodes them in a parameter (value - 1).
constexpr unsigned shift_bit = 1, alt_bit = 2, ctrl_bit = 4, meta_bit = 8;

unsigned modifiers_of(int parameter) {
    return parameter > 1 ? static_cast<unsigned>(parameter - 1) : 0u;
}

KeyForm form_of(unsigned modifiers) {
    if (modifiers & (alt_bit | meta_bit))
        return KeyForm::alt;
    if (modifiers & ctrl_bit)
        return KeyForm::ctrl;
    if (modifiers & shift_bit)
        return KeyForm::shift;
    return KeyForm::plain;
}

// Every named key has all four forms.
PcKey named_key(Named key, unsigned modifiers) {
    const NamedScan& named = named_scans[static_cast<int>(key)];
    return pc_key_pair(named.scan, named.extended, form_of(modifiers)).value_or(PcKey{});
}

// Alt with a printable character: its key's Alt form (the top row has its
// own codes; Alt-Space stays a space, as on the PC). Every key of the main
// block has one.
PcKey alt_key(char32_t character) {
    return pc_key_pair(scan_code_of(character), false, KeyForm::alt).value_or(PcKey{});
}

// Ctrl with a printable character, where the PC has a code for it.
std::optional<PcKey> ctrl_key(char32_t character) {
    return pc_key_pair(scan_code_of(character), false, KeyForm::ctrl);
}

// A key given by its character and xterm modifiers (CSI-u, modifyOtherKeys).
std::optional<PcKey> character_key(int code, unsigned modifiers) {
    switch (code) {
    case 9:
        return named_key(Named::tab, modifiers);
    case 13:
        return named_key(Named::enter, modifiers);
    case 27:
        return named_key(Named::escape, modifiers);
    case 8:
    case 127:
        return named_key(Named::backspace, modifiers);
    default:
        break;
    }
    if (code < 0x20 || code > 0x7E)
        return std::nullopt;
    char32_t character = static_cast<char32_t>(code);
    if (modifiers & (alt_bit | meta_bit))
        return alt_key(character);
    if (modifiers & ctrl_bit)
        return ctrl_key(character);
    if ((modifiers & shift_bit) && character >= 'a' && character <= 'z')
        character -= 0x20;
    return typed(character);
}

// The key that, with Ctrl, sends this control byte.
char32_t control_character_key(std::uint8_t byte) {
    switch (byte) {
    case 0x00:
        return '2';
    case 0x1C:
        return '\\';
    case 0x1D:
        return ']';
    case 0x1E:
        return '6';
    case 0x1F:
        return '-';
    default:
        return static_cast<char32_t>('a' + byte - 1);
    }
}

// A control byte as a key: Tab and Enter as those keys, every other one as
// Ctrl with the key that sends it (NUL as Ctrl-2: 0, 0 would be Ctrl-Break).
PcKey control_key(std::uint8_t byte) {
    if (byte == 0x09)
        return named_key(Named::tab, 0);
    if (byte == 0x0D)
        return named_key(Named::enter, 0);
    return ctrl_key(control_character_key(byte)).value_or(PcKey{});
}

// The numeric keypad in application mode (ESC O and a letter), as the PC
// reports those keys with NumLock on.
struct KeypadKey {
    char final;
    std::uint8_t scan;
    bool extended;
    KeyForm form;  // the digits and the point are the keypad's shifted forms
};
constexpr KeypadKey keypad_keys[] = {
    {'j', pc_scan::keypad_star, false, KeyForm::plain},
    {'k', pc_scan::keypad_plus, false, KeyForm::plain},
    {'l', 0x33, false, KeyForm::plain},  // the keypad's comma: the main block's
    {'m', pc_scan::keypad_minus, false, KeyForm::plain},
    {'n', pc_scan::del, false, KeyForm::shift},
    {'o', pc_scan::slash, true, KeyForm::plain},
    {'p', pc_scan::insert, false, KeyForm::shift},
    {'q', pc_scan::end, false, KeyForm::shift},
    {'r', pc_scan::down, false, KeyForm::shift},
    {'s', pc_scan::page_down, false, KeyForm::shift},
    {'t', pc_scan::left, false, KeyForm::shift},
    {'u', pc_scan::keypad_5, false, KeyForm::shift},
    {'v', pc_scan::right, false, KeyForm::shift},
    {'w', pc_scan::home, false, KeyForm::shift},
    {'x', pc_scan::up, false, KeyForm::shift},
    {'y', pc_scan::page_up, false, KeyForm::shift},
    {'X', 0x0D, false, KeyForm::plain},  // the keypad's =: the main block's
    {'I', pc_scan::tab, false, KeyForm::plain},
};

// The keys named by a final letter, in CSI (with parameters 1;m) and SS3 forms.
std::optional<Named> lettered_key(char final) {
    switch (final) {
    case 'A':
        return Named::up;
    case 'B':
        return Named::down;
    case 'C':
        return Named::right;
    case 'D':
        return Named::left;
    case 'H':
        return Named::home;
    case 'F':
        return Named::end;
    case 'P':
        return Named::f1;
    case 'Q':
        return Named::f2;
    case 'R':
        return Named::f3;
    case 'S':
        return Named::f4;
    default:
        return std::nullopt;
    }
}

// rxvt's lower-case arrows: Shift in CSI form, Ctrl in SS3 form.
std::optional<Named> rxvt_arrow(char final) {
    switch (final) {
    case 'a':
        return Named::up;
    case 'b':
        return Named::down;
    case 'c':
        return Named::right;
    case 'd':
        return Named::left;
    default:
        return std::nullopt;
    }
}

// CSI n ~ (and rxvt's n $, n ^, n @): the VT220-style numbers. 25 to 34 are
// F13 to F20, which rxvt and the Linux console send for Shift-F3 to Shift-F10.
struct NumberedKey {
    int number;
    Named key;
    unsigned modifiers;
};
// clang-format off
constexpr NumberedKey numbered_keys[] = {
    {1, Named::home, 0},        {2, Named::insert, 0},      {3, Named::del, 0},
    {4, Named::end, 0},         {5, Named::page_up, 0},     {6, Named::page_down, 0},
    {7, Named::home, 0},        {8, Named::end, 0},         {11, Named::f1, 0},
    {12, Named::f2, 0},         {13, Named::f3, 0},         {14, Named::f4, 0},
    {15, Named::f5, 0},         {17, Named::f6, 0},         {18, Named::f7, 0},
    {19, Named::f8, 0},         {20, Named::f9, 0},         {21, Named::f10, 0},
    {23, Named::f11, 0},        {24, Named::f12, 0},        {25, Named::f3, shift_bit},
    {26, Named::f4, shift_bit}, {28, Named::f5, shift_bit}, {29, Named::f6, shift_bit},
    {31, Named::f7, shift_bit}, {32, Named::f8, shift_bit}, {33, Named::f9, shift_bit},
    {34, Named::f10, shift_bit},
};
// clang-format on

// The parameters of a CSI or SS3 sequence: up to four numbers (-1 where a
// field is empty), each field's sub-parameters after ':' ignored.
struct Parameters {
    char marker = 0;  // a private marker: < = > ?
    bool intermediates = false;
    int count = 0;
    std::array<int, 4> values{-1, -1, -1, -1};
    int value(int index, int missing) const {
        return index < count && values[static_cast<std::size_t>(index)] >= 0
                   ? values[static_cast<std::size_t>(index)]
                   : missing;
    }
};

Parameters parse_parameters(std::string_view body) {
    Parameters parameters;
    if (!body.empty() && body.front() >= '<' && body.front() <= '?') {
        parameters.marker = body.front();
        body.remove_prefix(1);
    }
    if (body.empty())
        return parameters;
    parameters.count = 1;
    bool in_sub_parameter = false;
    for (char c : body) {
        if (c == ';') {
            if (parameters.count < 4)
                ++parameters.count;
            in_sub_parameter = false;
        } else if (c == ':') {
            in_sub_parameter = true;
        } else if (c >= '0' && c <= '9') {
            if (in_sub_parameter || parameters.count > 4)
                continue;
            int& v = parameters.values[static_cast<std::size_t>(parameters.count - 1)];
            if (v < 0)
                v = 0;
            if (v < 100000)
                v = v * 10 + (c - '0');
        } else if (c >= 0x20 && c <= 0x2F) {
            parameters.intermediates = true;
        }
    }
    return parameters;
}

// The byte of code page 437's upper half that shows this character, if any.
std::optional<std::uint8_t> cp437_byte_for(char32_t code_point) {
    if (code_point == 0x00A0)
        return 0xFF;  // the no-break space is the blank at FF
    for (int byte = 0x80; byte <= 0xFE; ++byte)
        if (cp437_code_point(static_cast<std::uint8_t>(byte)) == code_point)
            return static_cast<std::uint8_t>(byte);
    return std::nullopt;
}

void emit(std::vector<KeyEvent>& events, PcKey key) {
    events.push_back(KeyEvent{KeyEvent::Kind::key, key, 0, 0});
}

void emit_beep(std::vector<KeyEvent>& events) {
    events.push_back(KeyEvent{KeyEvent::Kind::beep, {}, 0, 0});
}

// The PC key a key's CSI sequence names by its final byte and parameters
// (alt: the Alt bit of an ESC before it); none for a sequence of no key.
std::optional<PcKey> csi_key(char final, const Parameters& parameters, unsigned alt) {
    unsigned modifiers = modifiers_of(parameters.value(1, 1)) | alt;
    if (std::optional<Named> named = lettered_key(final)) {
        // A key's modified form is CSI 1 ; m, m at most 16: anything else
        // (a cursor report no query awaits, CSI 24 ; 80 R) is no key.
        if (parameters.count >= 2 && (parameters.value(0, 1) != 1 || parameters.value(1, 1) > 16))
            return std::nullopt;
        return named_key(*named, modifiers);
    }
    if (std::optional<Named> arrow = rxvt_arrow(final))
        return named_key(*arrow, shift_bit | alt);
    if (final == 'Z')
        return named_key(Named::tab, modifiers | shift_bit);
    if (final == 'u')
        return character_key(parameters.value(0, -1), modifiers);
    if (final == '~' && parameters.value(0, -1) == 27 && parameters.count >= 3)
        return character_key(parameters.value(2, -1), modifiers);  // xterm's modifyOtherKeys
    if (final != '~' && final != '$' && final != '^' && final != '@')
        return std::nullopt;
    // The numbered keys: rxvt marks Shift, Ctrl and both by the final byte.
    if (final == '$')
        modifiers |= shift_bit;
    if (final == '^')
        modifiers |= ctrl_bit;
    if (final == '@')
        modifiers |= ctrl_bit | shift_bit;
    std::optional<PcKey> key;
    const int number = parameters.value(0, -1);
    for (const NumberedKey& numbered : numbered_keys)
        if (numbered.number == number)
            key = named_key(numbered.key, modifiers | numbered.modifiers);
    return key;
}

// No key's sequence is longer; anything longer is dropped at its end.
constexpr std::size_t longest_sequence = 40;

// The introducers of the control strings (OSC, DCS, APC, PM, SOS), which
// are also Alt with ], P, _, ^ and X.
bool starts_control_string(std::uint8_t byte) {
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

}  // namespace

KeyDecoder::KeyDecoder(KeyDecoderSettings settings) : settings_(std::move(settings)) {
    // Only a control byte can be the erase key here: an erase character set
    // to a printable one (stty erase '#') would make it impossible to type.
    std::uint8_t erase = settings_.erase;
    if (erase == 0 || erase == escape_byte || (erase >= 0x20 && erase != delete_byte))
        settings_.erase = delete_byte;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<KeyEvent>& events) {
    for (char c : bytes)
        accept(static_cast<std::uint8_t>(c), events);
    if (!bytes.empty())
        idle_ = std::chrono::milliseconds{0};
}

bool KeyDecoder::waiting() const { return state_ != State::ground && state_ != State::utf8; }

std::chrono::milliseconds KeyDecoder::time_left() const {
    if (!waiting() || idle_ >= escape_timeout)
        return std::chrono::milliseconds{0};
    return escape_timeout - idle_;
}

void KeyDecoder::elapse(std::chrono::milliseconds idle, std::vector<KeyEvent>& events) {
    if (!waiting())
        return;
    idle_ += idle;
    if (idle_ < escape_timeout)
        return;
    if (state_ == State::control_string) {
        control_string_timed_out(events);
        return;
    }
    // Nothing more came: what waits is all there is.
    bool introducer_only = sequence_.size() == (alt_ ? 3u : 2u);
    if (state_ == State::escape)
        emit(events, named_key(Named::escape, alt_ ? alt_bit : 0));
    else if (state_ == State::csi && introducer_only)
        emit(events, alt_key('['));
    else if (state_ == State::ss3 && introducer_only)
        emit(events, alt_key('O'));
    restart();
}

void KeyDecoder::restart() {
    state_ = State::ground;
    alt_ = false;
    sequence_.clear();
    overlong_ = false;
    string_escape_ = false;
}

void KeyDecoder::begin_sequence(State state) { state_ = state; }

void KeyDecoder::accept(std::uint8_t byte, std::vector<KeyEvent>& events) {
    switch (state_) {
    case State::ground:
        ground(byte, events);
        break;
    case State::escape:
        after_escape(byte, events);
        break;
    case State::csi:
        in_csi(byte, events);
        break;
    case State::ss3:
        in_ss3(byte, events);
        break;
    case State::utf8:
        in_utf8(byte, events);
        break;
    case State::control_string:
        in_control_string(byte, events);
        break;
    case State::linux_fkey:
        if (byte >= 'A' && byte <= 'E') {
            emit(events, named_key(static_cast<Named>(static_cast<int>(Named::f1) + (byte - 'A')),
                                   alt_ ? alt_bit : 0));
            restart();
        } else if (byte >= 0x40 && byte <= 0x7E) {
            sequence_.push_back(static_cast<char>(byte));
            unknown_sequence(events);
        } else {
            restart();
            accept(byte, events);
        }
        break;
    case State::mouse:
        // Three bytes of button and position, whatever their values.
        if (--mouse_bytes_left_ == 0)
            restart();
        break;
    }
}

void KeyDecoder::ground(std::uint8_t byte, std::vector<KeyEvent>& events) {
    if (byte == escape_byte) {
        sequence_.assign(1, static_cast<char>(byte));
        alt_ = false;
        state_ = State::escape;
    } else if (byte == settings_.erase) {
        emit(events, named_key(Named::backspace, 0));
    } else if (byte < 0x20) {
        emit(events, control_key(byte));
    } else if (byte == delete_byte) {
        // DEL where Backspace sends ^H: Ctrl-Backspace.
        emit(events, named_key(Named::backspace, ctrl_bit));
    } else if (byte < 0x80) {
        emit(events, typed(byte));
    } else if (!settings_.utf8) {
        emit(events, PcKey{byte, 0x00});
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        code_point_ = byte & 0x1F;
        continuation_left_ = continuation_total_ = 1;
        state_ = State::utf8;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        code_point_ = byte & 0x0F;
        continuation_left_ = continuation_total_ = 2;
        state_ = State::utf8;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        code_point_ = byte & 0x07;
        continuation_left_ = continuation_total_ = 3;
        state_ = State::utf8;
    } else {
        emit_beep(events);  // a stray continuation byte, or no UTF-8 lead byte at all
    }
}

void KeyDecoder::after_escape(std::uint8_t byte, std::vector<KeyEvent>& events) {
    if (alt_) {
        // ESC ESC: rxvt's Alt before a sequence, or Esc followed by an Alt key.
        if (byte == '[' || byte == 'O') {
            sequence_.push_back(static_cast<char>(byte));
            begin_sequence(byte == '[' ? State::csi : State::ss3);
            return;
        }
        emit(events, named_key(Named::escape, 0));
        if (byte == escape_byte)
            return;  // ESC ESC again
        alt_ = false;
        sequence_.assign(1, static_cast<char>(escape_byte));
    }
    if (byte == escape_byte) {
        alt_ = true;
        sequence_.push_back(static_cast<char>(byte));
        return;
    }
    if (byte == '[' || byte == 'O') {
        sequence_.push_back(static_cast<char>(byte));
        begin_sequence(byte == '[' ? State::csi : State::ss3);
        return;
    }
    if (!alt_ && starts_control_string(byte)) {
        sequence_.push_back(static_cast<char>(byte));
        begin_sequence(State::control_string);
        return;
    }
    restart();
    if (byte == settings_.erase || byte == delete_byte) {
        emit(events, named_key(Named::backspace, alt_bit));
    } else if (byte == 0x0D) {
        emit(events, named_key(Named::enter, alt_bit));
    } else if (byte == 0x09) {
        // The Linux console's Shift-Tab (terminfo kcbt); elsewhere Alt-Tab,
        // which no terminal passes on.
        emit(events, named_key(Named::tab, shift_bit));
    } else if (byte < 0x20) {
        emit(events, alt_key(control_character_key(byte)));  // Alt with a Ctrl key: Alt wins
    } else if (byte < 0x80) {
        emit(events, alt_key(byte));
    } else {
        // Alt with a character beyond ASCII has no PC code: the character alone.
        accept(byte, events);
    }
}

void KeyDecoder::in_csi(std::uint8_t byte, std::vector<KeyEvent>& events) {
    std::size_t body_start = alt_ ? 3 : 2;
    bool body_empty = sequence_.size() == body_start;
    if (body_empty && byte == '[') {
        sequence_.push_back(static_cast<char>(byte));
        state_ = State::linux_fkey;
        return;
    }
    if (body_empty && byte == 'M') {
        mouse_bytes_left_ = 3;
        state_ = State::mouse;
        return;
    }
    if (byte >= 0x20 && byte <= 0x3F) {
        // rxvt ends a key's number with $ (Shift) where xterm would send ~.
        // Only a lone number: CSI Pa ; Ps $ y is a terminal's mode report.
        bool plain_number = !body_empty && sequence_.find_first_not_of("0123456789", body_start) ==
                                               std::string::npos;
        if (byte == '$' && plain_number) {
            sequence_.push_back(static_cast<char>(byte));
            finish_csi(events);
            return;
        }
        if (sequence_.size() < longest_sequence)
            sequence_.push_back(static_cast<char>(byte));
        else
            overlong_ = true;
        return;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        sequence_.push_back(static_cast<char>(byte));
        finish_csi(events);
        return;
    }
    // Anything else breaks the sequence: drop it and take the byte afresh.
    restart();
    accept(byte, events);
}

void KeyDecoder::in_ss3(std::uint8_t byte, std::vector<KeyEvent>& events) {
    if ((byte >= '0' && byte <= '9') || byte == ';') {
        if (sequence_.size() < longest_sequence)
            sequence_.push_back(static_cast<char>(byte));
        else
            overlong_ = true;
        return;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        sequence_.push_back(static_cast<char>(byte));
        finish_ss3(events);
        return;
    }
    restart();
    accept(byte, events);
}

void KeyDecoder::finish_csi(std::vector<KeyEvent>& events) {
    char final = sequence_.back();
    if (overlong_) {
        // A terminal with many features lists them all in its device
        // attributes: the answer that ends the start-up queries still counts.
        const std::size_t body_start = alt_ ? 3 : 2;
        if (final == 'c' && sequence_[body_start] == '?') {
            events.push_back(KeyEvent{KeyEvent::Kind::device_attributes, {}, 0, 0});
            reply_expected_ = false;
        }
        restart();
        return;
    }
    std::size_t body_start = alt_ ? 3 : 2;
    Parameters parameters = parse_parameters(
        std::string_view(sequence_).substr(body_start, sequence_.size() - body_start - 1));
    unsigned alt = alt_ ? alt_bit : 0;

    if (parameters.marker == '?' && final == 'c') {
        events.push_back(KeyEvent{KeyEvent::Kind::device_attributes, {}, 0, 0});
        reply_expected_ = false;
        restart();
        return;
    }
    if (parameters.marker == '>' && final == 'c' && reply_expected_) {
        events.push_back(KeyEvent{
            KeyEvent::Kind::terminal_type, {}, parameters.value(0, 0), parameters.value(1, 0)});
        restart();
        return;
    }
    if (parameters.marker == '?' && parameters.intermediates && final == 'y' && reply_expected_ &&
        parameters.count == 2) {
        events.push_back(KeyEvent{
            KeyEvent::Kind::mode_report, {}, parameters.value(0, 0), parameters.value(1, 0)});
        restart();
        return;
    }
    if (parameters.marker != 0 || parameters.intermediates) {
        unknown_sequence(events);
        return;
    }
    if (final == 'R' && reply_expected_ && parameters.count == 2) {
        events.push_back(KeyEvent{
            KeyEvent::Kind::cursor_report, {}, parameters.value(0, 1), parameters.value(1, 1)});
        restart();
        return;
    }
    const std::optional<PcKey> key = csi_key(final, parameters, alt);
    if (!key) {
        unknown_sequence(events);
        return;
    }
    emit(events, *key);
    restart();
}

void KeyDecoder::finish_ss3(std::vector<KeyEvent>& events) {
    if (overlong_) {
        restart();
        return;
    }
    char final = sequence_.back();
    std::size_t body_start = alt_ ? 3 : 2;
    Parameters parameters = parse_parameters(
        std::string_view(sequence_).substr(body_start, sequence_.size() - body_start - 1));
    // Old forms put the modifier alone (ESC O 5 P), newer ones after 1; .
    int modifier = parameters.count >= 2 ? parameters.value(1, 1) : parameters.value(0, 1);
    unsigned modifiers = modifiers_of(modifier) | (alt_ ? alt_bit : 0);
    std::optional<PcKey> key;
    if (std::optional<Named> named = lettered_key(final)) {
        key = named_key(*named, modifiers);
    } else if (std::optional<Named> arrow = rxvt_arrow(final)) {
        key = named_key(*arrow, ctrl_bit | (alt_ ? alt_bit : 0));
    } else if (final == 'M') {
        key = named_key(Named::keypad_enter, modifiers);
    } else {
        for (const KeypadKey& keypad : keypad_keys)
            if (keypad.final == final)
                key = pc_key_pair(keypad.scan, keypad.extended, keypad.form);
    }
    if (!key) {
        unknown_sequence(events);
        return;
    }
    emit(events, *key);
    restart();
}

void KeyDecoder::unknown_sequence(std::vector<KeyEvent>& events) {
    for (const TerminfoKey& known : settings_.terminfo_keys) {
        if (known.sequence == sequence_) {
            emit(events, known.key);
            break;
        }
    }
    restart();
}

// ---- Control strings (DCS, OSC, APC, PM, SOS) ----------------------------
//
// Everything between the introducer and the string terminator is dropped,
// whatever its length and however many reads bring it: only the first bytes
// are kept (to read the cursor style's answer), so memory stays bounded. An
// ESC inside is the string's until the byte after it shows whether it began
// ST; no byte of the body is ever a key. BEL ends an OSC, as xterm's answers
// end it.

void KeyDecoder::in_control_string(std::uint8_t byte, std::vector<KeyEvent>& events) {
    const bool osc = sequence_[1] == ']';
    const bool terminated = (string_escape_ && byte == '\\') || (osc && byte == 0x07);
    string_escape_ = !terminated && byte == escape_byte;
    if (sequence_.size() < longest_sequence)
        sequence_.push_back(static_cast<char>(byte));
    else
        overlong_ = true;
    if (terminated)
        finish_control_string(events);
}

void KeyDecoder::finish_control_string(std::vector<KeyEvent>& events) {
    // DECRQSS's answer for DECSCUSR: ESC P 1 $ r Ps SP q ESC \ (0 $ r: not known).
    constexpr std::string_view valid = "\x1bP1$r";
    constexpr std::string_view style_end = " q\x1b\\";
    std::string_view body = sequence_;
    if (!overlong_ && reply_expected_ && body.starts_with(valid) && body.ends_with(style_end)) {
        body = body.substr(valid.size(), body.size() - valid.size() - style_end.size());
        if (body.size() == 1 && body[0] >= '0' && body[0] <= '6')
            events.push_back(KeyEvent{KeyEvent::Kind::cursor_style, {}, body[0] - '0', 0});
    }
    restart();
}

// No byte came for the escape timeout. The introducer alone was Alt with its
// key (Alt-P is ESC P); a string that broke off after its first bytes is
// dropped there, so that whatever is typed after the pause is typed again.
// The same limit as for every escape sequence: a terminal writes its answer
// in one go, and a split by the way it travels (ssh, a multiplexer) is far
// shorter; a human's keys come further apart, so an Esc that happened to
// precede a letter never holds the typing after it longer than that.
void KeyDecoder::control_string_timed_out(std::vector<KeyEvent>& events) {
    const bool introducer_only = sequence_.size() == 2;
    const std::uint8_t introducer = static_cast<std::uint8_t>(sequence_[1]);
    restart();
    if (introducer_only)
        emit(events, alt_key(introducer));
}

void KeyDecoder::in_utf8(std::uint8_t byte, std::vector<KeyEvent>& events) {
    if ((byte & 0xC0) != 0x80) {
        // The character broke off: drop it, and take this byte on its own.
        emit_beep(events);
        state_ = State::ground;
        accept(byte, events);
        return;
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
    if (--continuation_left_ > 0)
        return;
    state_ = State::ground;
    static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    bool valid = code_point_ >= least[continuation_total_] && code_point_ <= 0x10FFFF &&
                 (code_point_ < 0xD800 || code_point_ > 0xDFFF);
    std::optional<std::uint8_t> byte_437 = valid ? cp437_byte_for(code_point_) : std::nullopt;
    if (!byte_437) {
        emit_beep(events);
        return;
    }
    emit(events, PcKey{*byte_437, 0x00});
}
