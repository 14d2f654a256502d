// Turns the bytes a terminal sends for its keys into the PC keyboard's
// (character code, scan code) pairs, and picks the terminal's answers to the
// start-up queries (cursor position, device attributes, cursor style) out of
// the same stream.
//
// The decoder is pure and incremental: bytes go in as they arrive (a sequence
// may be split across reads, several keys may come in one), and the caller
// tells it how much time passed without a byte, which is how a lone Esc is
// told apart from the start of an escape sequence.
//
// What it understands: the built-in encodings of xterm (with its modifier
// forms, CSI 1;5D and the like), tmux and screen, rxvt, the Linux console,
// SS3 forms and the keypad in application mode, CSI-u and modifyOtherKeys
// forms, and, for sequences none of those know, terminfo's key strings for
// the current TERM. A complete escape sequence it cannot map is dropped whole,
// never typed, whatever its length; so is a control string (ESC P, ESC ], ESC
// _, ESC ^ or ESC X up to ST, or BEL for ESC ]), across any number of reads,
// until a pause of the escape timeout breaks it off. Either way the decoder
// holds only a sequence's first bytes. ESC followed by a key within the
// timeout is Alt with that key; ESC P and nothing more within it is Alt-P.
//
// Typed text: in a UTF-8 locale, a character of code page 437's upper half is
// entered as its byte (é 0x82, £ 0x9C, ½ 0xAB); a character the code page does
// not hold, or a byte sequence that is not UTF-8, is dropped and reported as a
// beep event. (The glyphs of the code page's control range, ☺ ♥ ♪ ..., are not
// entered as the bytes 1 to 31: those bytes are the control keys, and a pasted
// ♥ must not act as Ctrl-C.) Other locales: each byte is a character.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

struct KeyEvent {
    enum class Kind : std::uint8_t {
        key,                // a key, in `key`
        cursor_report,      // the answer to ESC [ 6 n: `row`, `column` (1-based, as sent)
        device_attributes,  // the answer to ESC [ c, which ends a query's answers
        // The answer to ESC [ > c (secondary device attributes): the
        // terminal's type number in `row`, its version in `column`.
        terminal_type,
        // The answer to DECRQSS for DECSCUSR (ESC P $ q SP q ESC \): the
        // cursor style the terminal has now, 0 to 6, in `row`.
        cursor_style,
        // The answer to DECRQM for a private mode (ESC [ ? mode $ p): the mode
        // in `row`, its state in `column` (0 not known, 1 set, 2 reset, 3 and
        // 4 permanently set and reset).
        mode_report,
        beep,  // typed text was dropped: the user should hear it
    };
    Kind kind = Kind::key;
    PcKey key{};
    int row = 0;
    int column = 0;
    bool operator==(const KeyEvent&) const = default;
};

// A key's sequence as terminfo names it for the current terminal.
struct TerminfoKey {
    std::string sequence;
    PcKey key;
};

struct KeyDecoderSettings {
    std::uint8_t erase = 0x7F;  // termios VERASE: the byte the Backspace key sends
    bool utf8 = true;           // typed text arrives as UTF-8
    std::vector<TerminfoKey> terminfo_keys;
};

class KeyDecoder {
  public:
    // As long as terminal multiplexers wait; a sequence split by ssh or a busy
    // tmux arrives well within it, a human's next key does not.
    static constexpr std::chrono::milliseconds escape_timeout{25};

    explicit KeyDecoder(KeyDecoderSettings settings = {});

    // Decodes the bytes of one read; appends the events they complete.
    void feed(std::string_view bytes, std::vector<KeyEvent>& events);
    // `idle` more passed without a byte. Once the escape timeout has passed
    // since the last byte, a partial sequence is decided: a lone ESC is the
    // Esc key, ESC ESC is Alt-Esc, ESC [ and ESC O are Alt-[ and Alt-O, and
    // anything longer is dropped.
    void elapse(std::chrono::milliseconds idle, std::vector<KeyEvent>& events);
    // Whether a partial escape sequence waits for its next byte or its timeout.
    bool waiting() const;
    // How long it still waits (zero when not waiting).
    std::chrono::milliseconds time_left() const;

    // A cursor-position query went out. Until the device-attributes answer
    // that follows it arrives, ESC [ row ; column R is the query's answer;
    // at any other time the same bytes are F3 with modifiers. The other
    // answers are taken only then too.
    void expect_reply() { reply_expected_ = true; }
    bool reply_expected() const { return reply_expected_; }

    // How many bytes of a partial sequence the decoder holds: never more than
    // a few dozen, however long the sequence.
    std::size_t held_bytes() const { return sequence_.size(); }

  private:
    enum class State : std::uint8_t {
        ground,
        escape,          // ESC seen
        csi,             // ESC [ and its parameters
        linux_fkey,      // ESC [ [, the Linux console's F1 to F5
        mouse,           // ESC [ M and its three bytes (X10 mouse report)
        ss3,             // ESC O and its parameters
        control_string,  // ESC ] (or P, _, ^, X): a terminal's report, up to BEL or ST
        utf8,            // a UTF-8 character's lead byte seen
    };

    void accept(std::uint8_t byte, std::vector<KeyEvent>& events);
    void ground(std::uint8_t byte, std::vector<KeyEvent>& events);
    void after_escape(std::uint8_t byte, std::vector<KeyEvent>& events);
    void in_csi(std::uint8_t byte, std::vector<KeyEvent>& events);
    void in_ss3(std::uint8_t byte, std::vector<KeyEvent>& events);
    void in_utf8(std::uint8_t byte, std::vector<KeyEvent>& events);
    void in_control_string(std::uint8_t byte, std::vector<KeyEvent>& events);
    void control_string_timed_out(std::vector<KeyEvent>& events);
    // A complete control string: the cursor style's answer, or nothing.
    void finish_control_string(std::vector<KeyEvent>& events);
    void finish_csi(std::vector<KeyEvent>& events);
    void finish_ss3(std::vector<KeyEvent>& events);
    // A complete sequence the built-in tables do not know: terminfo's, or dropped.
    void unknown_sequence(std::vector<KeyEvent>& events);
    void begin_sequence(State state);
    void restart();

    KeyDecoderSettings settings_;
    State state_ = State::ground;
    bool alt_ = false;            // the sequence came after an extra ESC (Alt)
    std::string sequence_;        // the bytes of the escape sequence so far
    bool overlong_ = false;       // the sequence outgrew any key's: drop it at its end
    bool string_escape_ = false;  // a control string's last byte was ESC: ST may follow
    int mouse_bytes_left_ = 0;
    char32_t code_point_ = 0;  // the UTF-8 character being assembled
    int continuation_left_ = 0;
    int continuation_total_ = 0;
    std::chrono::milliseconds idle_{0};
    bool reply_expected_ = false;
};
