/*
 * Compares a whole display with an expected picture, and makes filler texts for such pictures. The
 * picture starts as blank cells and the spans are painted over it in order, so a later span wins
 * where two overlap. A span that does not fit fails the check before any cell is compared.
 */
#include "tests/support/screen_check.h"

#include <cstdio>

namespace {

// Printable ASCII shows as itself, other bytes in hex, each followed by the attribute: 'A' with
// attribute 0x07 reads "'A' 07".
std::string describe(Cell cell) {
    char text[32];
    if (cell.character >= 32 && cell.character < 127)
        std::snprintf(text, sizeof text, "'%c' %02X", cell.character, cell.attribute);
    else
        std::snprintf(text, sizeof text, "\\x%02X %02X", cell.character, cell.attribute);
    return text;
}

}  // namespace

::testing::AssertionResult screen_is(MemoryDisplay& display, Cell blank,
                                     const std::vector<Span>& spans) {
    const DisplayMode mode = display.mode();
    std::vector<Cell> expected(static_cast<std::size_t>(mode.columns * mode.rows), blank);
    for (const Span& span : spans) {
        // Rows and columns count from 1. On 80 columns a span of 80 fits at column 1; at column 2
        // it would end at 81 and is refused.
        if (span.row < 1 || span.row > mode.rows || span.column < 1 ||
            span.column + static_cast<int>(span.text.size()) - 1 > mode.columns)
            return ::testing::AssertionFailure()
                   << "span at " << span.row << "," << span.column << " of " << span.text.size()
                   << " cells lies outside the display";
        for (std::size_t i = 0; i < span.text.size(); ++i)
            expected[static_cast<std::size_t>((span.row - 1) * mode.columns + span.column - 1) +
                     i] = Cell{static_cast<std::uint8_t>(span.text[i]), span.attribute};
    }
    std::string differences;
    int count = 0;
    for (int r = 1; r <= mode.rows; ++r)
        for (int c = 1; c <= mode.columns; ++c) {
            // Cells lie row after row: on 80 columns, row 2, column 3 is index 82.
            const Cell want = expected[static_cast<std::size_t>((r - 1) * mode.columns + c - 1)];
            const Cell have = display.cell(r, c);
            if (have == want)
                continue;
            // Every difference is counted, but only the first 12 are described.
            if (++count <= 12)
                differences += "  cell " + std::to_string(r) + "," + std::to_string(c) +
                               ": expected " + describe(want) + ", found " + describe(have) + "\n";
        }
    if (count == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ:\n"
                                         << differences << display.dump();
}

std::string repeated(char character, int count) {
    return std::string(static_cast<std::size_t>(count), character);
}

std::string letters(int count, char first) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('A' + (first - 'A' + i) % 26);
    return text;
}
