// Any bytes from a terminal, in any bursts and with any pauses: the decoder
// gives the same keys whether a burst arrives in one read or byte by byte,
// never waits longer than its timeout, has nothing left pending once the
// timeout has passed, holds only a few bytes whatever it is fed, and hands
// on only keys the line editor knows. Fed as the body of one control string
// (DCS, OSC, APC, PM or SOS), split across the bursts with pauses shorter
// than the timeout, the same bytes give no key at all.
//
// Input: one byte of settings (UTF-8 or not, the erase byte, terminfo keys,
// whether the terminal's answers to the start-up queries are awaited, whether
// the bursts are a control string's body, and which string), then bursts,
// each a length byte, a pause byte (milliseconds of idle time before the
// burst, 0 to 63) and the burst's bytes.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_table.h"
#include "platform/posix/key_decoder.h"

namespace {

using std::chrono::milliseconds;

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Whether the decoder awaits the answers to the start-up queries (device
// attributes, cursor style and position), as it does after they are sent.
bool reply_expected(std::uint8_t byte) { return (byte & 8) != 0; }

KeyDecoderSettings settings_from(std::uint8_t byte) {
    KeyDecoderSettings settings;
    settings.utf8 = (byte & 1) != 0;
    settings.erase = (byte & 2) != 0 ? 0x08 : 0x7F;
    if ((byte & 4) != 0) {
        // Sequences of the kind terminfo adds for terminals the tables miss.
        settings.terminfo_keys = {{"\x1b[11~", {0, 0x3B}},
                                  {"\x1bOw", {0, 0x47}},
                                  {"\x1b[Z", {0, 0x0F}},
                                  {"\x1b[[E", {0, 0x3F}}};
    }
    return settings;
}

struct Burst {
    milliseconds pause;
    std::string_view bytes;
};

std::vector<Burst> bursts_from(const std::uint8_t* data, std::size_t size) {
    std::vector<Burst> bursts;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 2);
        const milliseconds pause{data[at + 1] & 0x3F};
        bursts.push_back({pause, {reinterpret_cast<const char*>(data + at + 2), length}});
        at += 2 + length;
    }
    return bursts;
}

// Far below what a paste of a long string would need if it were kept.
constexpr std::size_t most_bytes_held = 64;

void check_pending(const KeyDecoder& decoder) {
    check(decoder.held_bytes() <= most_bytes_held);
    const milliseconds left = decoder.time_left();
    check(left >= milliseconds{0} && left <= KeyDecoder::escape_timeout);
    check(decoder.waiting() == (left > milliseconds{0}));
}

// Every extended key the decoder makes is one a PC's enhanced keyboard makes:
// either the line editor's tables bind it, or it is one of the keys they
// leave unbound (Alt with Esc, Backspace, Enter, Tab and the punctuation keys;
// Ctrl and Alt with the cursor block). Any other scan code would be a key
// no PC sends. (A typed character is any byte.) Nor is any key the empty
// pair, which stands for the stop key.
constexpr std::uint8_t unbound_scans[] = {0x01, 0x0E, 0x1A, 0x1B, 0x1C, 0x27, 0x28, 0x29,
                                          0x2B, 0x33, 0x34, 0x35, 0x37, 0x4A, 0x4C, 0x4E};

bool unbound_pc_key(std::uint8_t scan) {
    return std::find(std::begin(unbound_scans), std::end(unbound_scans), scan) !=
               std::end(unbound_scans) ||
           (scan >= 0x8D && scan <= 0xA6);
}

void check_events(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& event : events) {
        const PcKey key = event.key;
        const bool extended = key.character == 0 || key.character == 224;
        if (event.kind == KeyEvent::Kind::key)
            check(!(key == PcKey{0, 0}));
        if (event.kind == KeyEvent::Kind::key && extended)
            check(translate_key(key, true).action != KeyAction::nothing ||
                  unbound_pc_key(key.scan));
    }
}

std::vector<KeyEvent> decode(const KeyDecoderSettings& settings, bool reply,
                             const std::vector<Burst>& bursts, bool byte_by_byte) {
    KeyDecoder decoder(settings);
    if (reply)
        decoder.expect_reply();
    std::vector<KeyEvent> events;
    for (const Burst& burst : bursts) {
        decoder.elapse(burst.pause, events);
        check_pending(decoder);
        if (byte_by_byte) {
            for (char byte : burst.bytes) {
                decoder.feed(std::string_view(&byte, 1), events);
                check_pending(decoder);
            }
        } else {
            decoder.feed(burst.bytes, events);
            check_pending(decoder);
        }
    }
    decoder.elapse(KeyDecoder::escape_timeout, events);
    check(!decoder.waiting());
    check(decoder.time_left() == milliseconds{0});
    return events;
}

bool as_control_string(std::uint8_t byte) { return (byte & 0x10) != 0; }

// The bursts as the body of one control string: its introducer first, its
// terminator last, every byte that could end it early taken out (ESC, and
// BEL in an OSC), and each pause shorter than the timeout.
struct ControlString {
    std::vector<std::string> pieces;
    std::vector<Burst> bursts;
};

ControlString control_string_from(std::uint8_t settings, const std::vector<Burst>& body) {
    constexpr char introducers[] = {'P', ']', '_', '^', 'X'};
    const char introducer = introducers[(settings >> 5) % sizeof introducers];
    ControlString string;
    string.pieces.push_back(std::string("\x1b") + introducer);
    for (const Burst& burst : body) {
        std::string piece;
        for (char byte : burst.bytes)
            if (byte != '\x1b' && !(introducer == ']' && byte == '\a'))
                piece += byte;
        string.pieces.push_back(std::move(piece));
    }
    string.pieces.push_back("\x1b\\");
    // A burst left empty is no burst: its pause would add to the next one's.
    string.bursts.push_back({milliseconds{0}, string.pieces[0]});
    for (std::size_t i = 1; i < string.pieces.size(); ++i) {
        const milliseconds pause = i - 1 < body.size() ? body[i - 1].pause : milliseconds{0};
        if (!string.pieces[i].empty())
            string.bursts.push_back({pause % KeyDecoder::escape_timeout, string.pieces[i]});
    }
    return string;
}

// Nothing of a control string is a key; at most the cursor style's answer.
void check_no_key(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& event : events)
        check(event.kind == KeyEvent::Kind::cursor_style);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const KeyDecoderSettings settings = settings_from(data[0]);
    const bool reply = reply_expected(data[0]);
    std::vector<Burst> bursts = bursts_from(data + 1, size - 1);
    ControlString string;  // owns the bytes the bursts view
    if (as_control_string(data[0])) {
        string = control_string_from(data[0], bursts);
        bursts = string.bursts;
    }
    const std::vector<KeyEvent> whole = decode(settings, reply, bursts, false);
    const std::vector<KeyEvent> single = decode(settings, reply, bursts, true);
    check(whole == single);
    check_events(whole);
    if (as_control_string(data[0]))
        check_no_key(whole);
    return 0;
}
