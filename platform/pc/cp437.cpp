#include "platform/pc/cp437.h"

namespace {

// 0x00-0x1F and 0x7F are the glyphs of the PC's display font (the standard
// codec would give control codes there); 0x80-0xFF follow CP437 as Unicode maps it.
constexpr char16_t low_glyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};
constexpr char16_t delete_glyph = 0x2302;  // 7F, the house
constexpr char16_t high_glyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

// Stand-ins, one per glyph in the same order: the shape, or the letter without its accent.
constexpr char low_stand_ins[] = " OO*****#o#mfdd*><|!PS-|^v><L-^v";
static_assert(sizeof low_stand_ins == 33);
constexpr char high_stand_ins[] = "CueaaaaceeeiiiAA"   // 80-8F
                                  "EaAooouuyOUcLYPf"   // 90-9F
                                  "aiounNao?--24!<>"   // A0-AF
                                  "###|+++++++++++"    // B0-BE
                                  "+"                  // BF
                                  "++++-+++++++++=+"   // C0-CF
                                  "++++++++++++####"   // D0-DF
                                  "aBGpSsutFTOd8fen"   // E0-EF
                                  "=+><||/~o..vn2# ";  // F0-FF
// 128 characters and the closing zero.
static_assert(sizeof high_stand_ins == 129);

// East-Asian-Ambiguous glyphs, as inclusive byte ranges.
struct ByteRange {
    std::uint8_t first, last;
};
// clang-format off
constexpr ByteRange ambiguous_ranges[] = {
    {0x03, 0x03}, {0x05, 0x07}, {0x09, 0x09}, {0x0B, 0x0D}, {0x12, 0x12}, {0x14, 0x15},
    {0x18, 0x1F}, {0x81, 0x82}, {0x85, 0x85}, {0x88, 0x88}, {0x8A, 0x8A}, {0x8D, 0x8D},
    {0x91, 0x92}, {0x95, 0x95}, {0x97, 0x97}, {0xA0, 0xA3}, {0xA6, 0xA8}, {0xAB, 0xAD},
    {0xB1, 0xDD}, {0xDF, 0xDF}, {0xE0, 0xE5}, {0xE7, 0xEF}, {0xF0, 0xF3}, {0xF6, 0xF8},
    {0xFA, 0xFE},
};
// clang-format on

constexpr bool ambiguous_byte(std::uint8_t b) {
    // Both ends belong to a range: 0xDD and 0xDF match, 0xDE between them does not.
    for (const ByteRange& r : ambiguous_ranges)
        if (b >= r.first && b <= r.last)
            return true;
    return false;
}

// Writes one to three bytes without a closing zero and returns how many. Three are enough because
// the glyph tables hold 16-bit values. For example, 0x2302 becomes E2 8C 82, and 0xE9 becomes C3
// A9.
std::uint8_t encode_utf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

}  // namespace

char32_t cp437_code_point(std::uint8_t byte) {
    if (byte < 0x20)
        return low_glyphs[byte];
    // 0x7F lies between the two tables; without this case it would fall through and come out as
    // the control code DEL.
    if (byte == 0x7F)
        return delete_glyph;
    // Has to come before the table lookup, whose last entry is 0x00A0, not a plain blank.
    if (byte == 0xFF)
        return 0x20;  // the PC's non-breaking blank shows as a blank
    if (byte >= 0x80)
        return high_glyphs[byte - 0x80];
    return byte;
}

char cp437_ascii_stand_in(std::uint8_t byte) {
    if (byte < 0x20)
        return low_stand_ins[byte];
    if (byte == 0x7F)
        return '^';
    // The high table starts at 0x80: byte 0xE1 reads index 97 and gives 'B'.
    if (byte >= 0x80)
        return high_stand_ins[byte - 0x80];
    return static_cast<char>(byte);
}

bool cp437_ambiguous(std::uint8_t byte) { return ambiguous_byte(byte); }

GlyphTable::GlyphTable(Form form) {
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<std::uint8_t>(b);
        Entry& e = entries_[b];
        // In the narrow form 0xB1 is ambiguous and becomes '#', while 0xB0 is not and stays as the
        // UTF-8 bytes E2 96 91.
        bool ascii = form == Form::ascii || (form == Form::utf8_narrow && ambiguous_byte(byte));
        if (ascii) {
            e.bytes[0] = cp437_ascii_stand_in(byte);
            e.length = 1;
        } else {
            e.length = encode_utf8(cp437_code_point(byte), e.bytes);
        }
    }
}
