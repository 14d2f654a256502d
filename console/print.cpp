// The printed items: a text or a number, each after the fit test.
#include "console/print.h"
#include "console/format_double.h"
#include "console/text_screen.h"
#include "console/write_char.h"

void fits_on_line(int length) {
    const int used = columns_used();
    // An item that starts at column 1 is written and wraps; any other starts a
    // new line when it would cross the right edge.
    if (used > 0 && used + length > screen_width())
        new_line();
}

void print_text(std::string_view text, bool end_line) {
    fits_on_line(static_cast<int>(text.size()));
    if (end_line)
        write_line(text);
    else
        write_text(text);
}

void print_number(double value, bool end_line) {
    const DoubleText digits = format_double(value);
    char item[sizeof digits.characters + 1];
    std::string_view text = digits.view();
    text.copy(item, text.size());
    item[text.size()] = ' ';
    print_text(std::string_view(item, text.size() + 1), end_line);
}
