/*
 * Copies the display's cells into one byte buffer for the page, and sends standard output through
 * a teletype on those same cells.
 */
#include "platform/web/web_backend.h"

#include <cstring>

#include "platform/display_teletype.h"

void WebDisplay::present() {
    const DisplayMode shape = mode();
    shown_.resize(static_cast<std::size_t>(shape.columns * shape.rows) * 2);
    std::size_t at = 0;
    for (int row = 1; row <= shape.rows; ++row) {
        for (int column = 1; column <= shape.columns; ++column) {
            const Cell c = cell(row, column);
            // Character first, then attribute, row by row: 80 by 25 cells fill 4000 bytes.
            shown_[at++] = c.character;
            shown_[at++] = c.attribute;
        }
    }
    page_.show(shown_, shape.columns, shape.rows, cursor());
}

DeviceFailure WebHost::write_stdout(std::string_view bytes) {
    DisplayTeletype teletype(display_, 1, display_.mode().rows);
    teletype.write(bytes);
    teletype.finish();
    return {};
}

DeviceError WebHost::write_printer(std::string_view bytes) {
    page_.print(bytes);
    return DeviceError::none;
}

std::optional<std::string> WebHost::environment(const char* name) {
    // Any other name reads as unset, and so does NO87 itself when no87_ is empty.
    if (std::strcmp(name, "NO87") == 0)
        return no87_;
    return std::nullopt;
}
