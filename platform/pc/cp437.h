// The PC's 8-bit character set, code page 437, for every backend: each cell
// byte as its glyph's Unicode code point, in UTF-8 or as a printable ASCII
// stand-in. No byte maps to a control code, so nothing in a cell can drive a
// terminal.
#pragma once

#include <cstdint>
#include <string_view>

// The glyph's Unicode code point; 0x00 and 0xFF show as blanks.
char32_t cp437_code_point(std::uint8_t byte);
// A printable ASCII character (0x20..0x7E) that looks most like the glyph.
char cp437_ascii_stand_in(std::uint8_t byte);
// Whether the glyph is East-Asian "Ambiguous": two columns wide where the
// locale or the terminal counts ambiguous characters as wide.
bool cp437_ambiguous(std::uint8_t byte);

// The bytes to send for each cell character, built once.
class GlyphTable {
  public:
    enum class Form { utf8, utf8_narrow, ascii };
    // utf8_narrow: UTF-8, but the ambiguous glyphs as their ASCII stand-ins.
    explicit GlyphTable(Form form = Form::utf8);
    std::string_view bytes(std::uint8_t byte) const {
        return {entries_[byte].bytes, entries_[byte].length};
    }
    // Whether the byte shows as an empty cell (0x00, the blank, 0xFF).
    static bool blank(std::uint8_t byte) { return byte == 0x20 || byte == 0x00 || byte == 0xFF; }

  private:
    struct Entry {
        char bytes[4];
        std::uint8_t length;
    };
    Entry entries_[256];
};
