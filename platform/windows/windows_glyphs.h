// The PC character set on the console: each cell byte as its code page 437
// glyph in UTF-16, and typed characters back into the PC character set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The glyph the console shows for a cell byte (0x00 and 0xFF as blanks).
wchar_t console_glyph(std::uint8_t byte);
// Bytes written to the console as text: CR, LF, BS, BEL and tab stay the
// controls they are on the PC's teletype, every other byte is its glyph.
std::wstring console_text(std::string_view bytes);
// The PC character a typed UTF-16 character is, or -1 where the PC character
// set has none.
int pc_character_for(wchar_t character);
