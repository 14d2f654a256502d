// Text items of a typed line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct TextScan {
    std::string_view text;        // the item's characters, a view into the line
    std::size_t end = 0;          // the position after the item and the blanks behind it
    std::uint8_t terminator = 0;  // the character there; 0 at the end of the line
};

// Scans the text item at position of line: a quoted text exactly as typed, or
// the text up to the next comma without its trailing blanks. The line's end,
// or a zero byte inside it, ends the line.
TextScan scan_text_item(std::string_view line, std::size_t position);
