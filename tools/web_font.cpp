// Turns a PC console font (PSF 1 or 2, uncompressed, 8 dots wide, with its
// Unicode table) into the browser edition's font file: the 256 glyphs of the
// PC character set in their order, 16 lines each and folded to 8 lines for
// the 43- and 50-row modes, and the Unicode character of each byte, with
// which the page turns typed characters into the PC's.
//
//   web_font FONT.psf > font.js
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/pc/cp437.h"

namespace {

// Reads a PSF font into memory, then writes a JavaScript object holding two base64 glyph sheets
// and a list of code points. read_psf fills a Font with the bitmaps and an index from character to
// glyph, using little_endian for header fields and next_utf8 for version 2 tables. main looks up
// each of the 256 PC characters in that index, with alternative as a second try, and copies the
// bitmaps in byte order. Output starts only after every character has been found, so a failed run
// leaves standard output empty.
struct Font {
    int glyph_count = 0;
    int height = 0;
    std::vector<std::uint8_t> bitmaps;  // glyph_count * height bytes, 8 dots each
    std::map<char32_t, int> glyph_of;   // the first glyph that shows a character
};

// The caller must make sure that four bytes exist from at onwards. The top byte is cast before its
// shift because a value of 0x80 or more would not fit a signed int: 72 B5 4A 86 reads as
// 0x864AB572.
std::uint32_t little_endian(const std::vector<std::uint8_t>& data, std::size_t at) {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
           static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// One UTF-8 character from the table; false at a byte that starts none.
bool next_utf8(const std::vector<std::uint8_t>& data, std::size_t& at, char32_t& out) {
    const std::uint8_t lead = data[at];
    int more = lead < 0x80             ? 0
               : (lead & 0xE0) == 0xC0 ? 1
               : (lead & 0xF0) == 0xE0 ? 2
               : (lead & 0xF8) == 0xF0 ? 3
                                       : -1;
    // The whole character must lie inside the data: a lead byte E2 needs two more, so at + 2 must
    // still be a valid index. On failure at stays where it was.
    if (more < 0 || at + more >= data.size())
        return false;
    // The mask keeps the lead byte's payload: five bits for one following byte, four for two,
    // three for three. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    out = more == 0 ? lead : lead & (0x3F >> more);
    for (int i = 1; i <= more; ++i)
        out = out << 6 | (data[at + i] & 0x3F);
    at += more + 1;
    return true;
}

bool read_psf(const std::vector<std::uint8_t>& data, Font& font, std::string& error) {
    std::size_t start = 0;  // the first glyph's bitmap
    std::size_t table = 0;  // the Unicode table, after the last bitmap
    bool utf8_table = false;
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        font.glyph_count = (data[2] & 1) ? 512 : 256;
        font.height = data[3];
        if ((data[2] & 2) == 0) {
            error = "the font has no Unicode table";
            return false;
        }
        start = 4;
    } else if (data.size() >= 32 && little_endian(data, 0) == 0x864AB572) {
        const std::uint32_t header = little_endian(data, 8);
        const std::uint32_t flags = little_endian(data, 12);
        font.glyph_count = static_cast<int>(little_endian(data, 16));
        const std::uint32_t bytes_per_glyph = little_endian(data, 20);
        font.height = static_cast<int>(little_endian(data, 24));
        // One byte per line is what the bitmap indexing relies on, so the bytes per glyph must
        // equal the height.
        if (little_endian(data, 28) != 8 ||
            bytes_per_glyph != static_cast<std::uint32_t>(font.height)) {
            error = "the font is not 8 dots wide";
            return false;
        }
        if ((flags & 1) == 0) {
            error = "the font has no Unicode table";
            return false;
        }
        start = header;
        utf8_table = true;
    } else {
        error = "not a PSF font";
        return false;
    }
    // A version 1 font of 256 glyphs, 16 lines each, has its table at 4 + 256 * 16 = 4100.
    table =
        start + static_cast<std::size_t>(font.glyph_count) * static_cast<std::size_t>(font.height);
    if (table > data.size()) {
        error = "the font is cut short";
        return false;
    }
    font.bitmaps.assign(data.begin() + static_cast<std::ptrdiff_t>(start),
                        data.begin() + static_cast<std::ptrdiff_t>(table));
    // Each glyph's entry: its characters, then sequences, then the end mark.
    int glyph = 0;
    bool in_sequence = false;
    // Each end mark moves on to the next glyph. A table that stops early is accepted; the glyphs
    // left over simply get no characters.
    for (std::size_t at = table; at < data.size() && glyph < font.glyph_count;) {
        char32_t c = 0;
        if (utf8_table) {
            // FF and FE never occur in UTF-8, so they can serve as marks; they are tested first
            // because next_utf8 would reject them.
            if (data[at] == 0xFF) {
                ++glyph, ++at, in_sequence = false;
                continue;
            }
            if (data[at] == 0xFE) {
                ++at, in_sequence = true;
                continue;
            }
            if (!next_utf8(data, at, c)) {
                error = "a broken Unicode table";
                return false;
            }
        } else {
            if (at + 1 >= data.size())
                break;
            c = data[at] | data[at + 1] << 8;
            at += 2;
            if (c == 0xFFFF) {
                ++glyph, in_sequence = false;
                continue;
            }
            if (c == 0xFFFE) {
                in_sequence = true;
                continue;
            }
        }
        // Characters inside a sequence form one glyph together, so none of them may claim it
        // alone. emplace keeps an existing entry, so the lowest glyph number wins.
        if (!in_sequence)
            font.glyph_of.emplace(c, glyph);
    }
    return true;
}

// Fonts draw the two triangles of 0x10 and 0x11 under the other arrows too.
char32_t alternative(char32_t c) {
    switch (c) {
    case 0x25BA:
        return 0x25B6;
    case 0x25C4:
        return 0x25C0;
    default:
        return 0;
    }
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes make four digits, and '=' stands for absent bytes. A single last byte 4D
        // gives indices 19 and 16, hence "TQ==".
        std::uint32_t group = bytes[i] << 16;
        if (i + 1 < bytes.size())
            group |= bytes[i + 1] << 8;
        if (i + 2 < bytes.size())
            group |= bytes[i + 2];
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[group >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[group & 63] : '=';
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_font FONT.psf > font.js\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> data;
    if (in)
        data.assign(std::istreambuf_iterator<char>(in), {});
    Font font;
    std::string error;
    // Reading through the buffer iterators leaves the stream's state alone, so !in means the file
    // did not open; error is then empty.
    if (!in || !read_psf(data, font, error)) {
        std::fprintf(stderr, "web_font: %s: %s\n", argv[1],
                     error.empty() ? "cannot read" : error.c_str());
        return 1;
    }
    if (font.height != 16) {
        std::fprintf(stderr, "web_font: %s: the font is %d lines high, not 16\n", argv[1],
                     font.height);
        return 1;
    }
    std::vector<std::uint8_t> glyphs16, glyphs8;
    std::string code_points;
    int missing = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t c = cp437_code_point(static_cast<std::uint8_t>(byte));
        auto found = font.glyph_of.find(c);
        // The substitute is tried only after the character itself, so a font's own glyph takes
        // precedence.
        if (found == font.glyph_of.end())
            found = font.glyph_of.find(alternative(c));
        if (found == font.glyph_of.end()) {
            std::fprintf(stderr, "web_font: no glyph for byte %02X (U+%04X)\n", byte,
                         static_cast<unsigned>(c));
            ++missing;
            // Skipping shifts the later glyphs out of place, which does no harm because the run
            // ends before printing. Going on lets one run report every missing character.
            continue;
        }
        // The factor 16 holds because other heights were turned away above; glyph 65 starts at
        // byte 1040.
        const std::uint8_t* bitmap = &font.bitmaps[static_cast<std::size_t>(found->second * 16)];
        glyphs16.insert(glyphs16.end(), bitmap, bitmap + 16);
        // Two lines into one: thin strokes stay, whichever line they are on.
        for (int line = 0; line < 16; line += 2)
            glyphs8.push_back(bitmap[line] | bitmap[line + 1]);
        // The PC character's own code point is listed, even when its glyph came from the
        // substitute.
        code_points += (byte ? "," : "") + std::to_string(static_cast<unsigned>(c));
    }
    if (missing != 0)
        return 1;
    std::printf("// The PC's text font, made by tools/web_font from %s.\n"
                "var torvanexFont = {\n"
                "  glyphs16: \"%s\",\n"
                "  glyphs8: \"%s\",\n"
                "  codePoints: [%s]\n"
                "};\n",
                std::filesystem::path(argv[1]).filename().c_str(), base64(glyphs16).c_str(),
                base64(glyphs8).c_str(), code_points.c_str());
    return 0;
}
