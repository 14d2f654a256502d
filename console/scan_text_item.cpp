/*
 * Cuts one text item out of a typed line and reports the character that follows it without
 * consuming it, so a comma is left for the caller. The text is a view, so the line's characters
 * must outlive the result.
 */
#include "console/scan_text_item.h"

namespace {

constexpr char quote = '"';

bool at_end(std::string_view line, std::size_t position) {
    return position >= line.size() || line[position] == '\0';
}

bool is_separator_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::size_t skip_blanks(std::string_view line, std::size_t position) {
    while (!at_end(line, position) && is_separator_blank(line[position]))
        ++position;
    return position;
}

}  // namespace

TextScan scan_text_item(std::string_view line, std::size_t position) {
    TextScan scan;
    position = skip_blanks(line, position);

    // The item itself: quoted, or up to the comma with its trailing blanks cut.
    if (!at_end(line, position) && line[position] == quote) {
        const std::size_t start = ++position;
        while (!at_end(line, position) && line[position] != quote)
            ++position;
        scan.text = line.substr(start, position - start);
        // Without a closing quote the text runs to the line's end, and there is nothing to step
        // over.
        if (!at_end(line, position))
            ++position;
    } else {
        const std::size_t start = position;
        while (!at_end(line, position) && line[position] != ',')
            ++position;
        std::size_t stop = position;
        // Only spaces are cut, so a tab before the comma stays; the bound keeps an empty item from
        // reading before its start.
        while (stop > start && line[stop - 1] == ' ')
            --stop;
        scan.text = line.substr(start, stop - start);
    }

    // The terminator: whatever follows the blanks behind the item.
    position = skip_blanks(line, position);
    scan.end = position;
    scan.terminator = at_end(line, position) ? 0 : static_cast<std::uint8_t>(line[position]);
    return scan;
}
