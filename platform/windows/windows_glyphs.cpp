#include "platform/windows/windows_glyphs.h"

#include <array>

#include "platform/pc/cp437.h"

namespace {

// The table the other way, built once: the control characters' own glyphs
// (the smileys, the arrows) are typed characters too.
struct ReverseTable {
    std::array<std::int16_t, 0x10000> pc;
    ReverseTable() {
        pc.fill(-1);
        for (int byte = 255; byte >= 0; --byte) {
            const char32_t point = cp437_code_point(static_cast<std::uint8_t>(byte));
            if (point < 0x10000)
                pc[point] = static_cast<std::int16_t>(byte);
        }
        // The typed controls are themselves; a blank is the blank.
        for (int control = 0; control < 0x20; ++control)
            pc[control] = static_cast<std::int16_t>(control);
        pc[0x20] = 0x20;
        pc[0x7F] = 0x7F;
    }
};

}  // namespace

wchar_t console_glyph(std::uint8_t byte) { return static_cast<wchar_t>(cp437_code_point(byte)); }

std::wstring console_text(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (unsigned char byte : bytes) {
        switch (byte) {
        case '\r':
        case '\n':
        case '\b':
        case '\a':
        case '\t':
            text += static_cast<wchar_t>(byte);
            break;
        default:
            text += console_glyph(byte);
        }
    }
    return text;
}

int pc_character_for(wchar_t character) {
    static const ReverseTable table;
    return table.pc[static_cast<std::uint16_t>(character)];
}
