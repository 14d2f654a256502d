#include "console/text_screen.h"

#include <algorithm>
#include <cstdio>

#include "console/redirected_output.h"
#include "console/text_screen_internal.h"
#include "platform/platform.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"

namespace {

TextScreen screen;

Display& display() { return *platform().display; }

// Heights a display may keep; any other height is taken as 25 rows.
bool is_kept_height(int rows) { return rows == 25 || rows == 43 || rows == 50; }

std::uint8_t cursor_column() { return std::min(screen.column, screen.width); }

}  // namespace

TextScreen& text_screen() { return screen; }
void reset_text_screen() { screen = TextScreen{}; }

void init_screen() {
    const DisplayMode mode = display().mode();
    const CursorState cursor = display().cursor();

    screen = TextScreen{};
    // Only a 40-column text mode keeps 40 columns; a graphics mode of 40
    // columns is switched to 80-column text like any other.
    screen.width = mode.text && mode.columns == 40 ? 40 : 80;
    screen.height = static_cast<std::uint8_t>(is_kept_height(mode.rows) ? mode.rows : 25);
    screen.window_top = 1;
    screen.window_bottom = static_cast<std::uint8_t>(screen.height - 1);
    screen.start_mode = mode;
    screen.start_cursor = cursor;

    if (!mode.text || mode.columns != screen.width || mode.rows != screen.height) {
        screen.mode_switch_scheduled = true;
        screen.row = 1;
        screen.column = 1;
        return;
    }
    // A device cursor outside the grid cannot be an output position: keep it
    // on the display so that nothing is ever written off its edge.
    screen.row = static_cast<std::uint8_t>(std::clamp(cursor.row, 1, int{screen.height}));
    screen.column = static_cast<std::uint8_t>(std::clamp(cursor.column, 1, int{screen.width}));
    if (screen.row == screen.height) {
        // Output never goes into the label row: make room on the row above.
        screen.row = screen.window_bottom;
        screen.scroll_scheduled = true;
    }
}

void take_over_screen() {
    if (screen.used)
        return;
    screen.used = true;
    if (screen.mode_switch_scheduled)
        display().set_mode(DisplayMode{true, screen.width, screen.height});
    if (screen.scroll_scheduled)
        display().scroll_up(screen.window_top, 1, screen.window_bottom, screen.width, 0x07);
    display().load_palette();
    // The cursor shows only while keys are awaited; from here on the record
    // and the device agree that it is hidden.
    display().hide_cursor();
    screen.cursor_visible = false;
}

bool screen_used() { return screen.used; }

void restore_screen() {
    if (!screen.used)
        return;
    // Setting the start-up mode again blanks the device, label row included,
    // whatever its geometry.
    const bool mode_set_back = display().mode() != screen.start_mode;
    if (mode_set_back) {
        display().set_mode(screen.start_mode);
        screen.row = 1;
        screen.column = 1;
    }
    display().load_palette();
    if (screen.label_row_on) {
        screen.label_row_on = false;
        if (!mode_set_back)
            draw_label_row();
    }
    const CursorShape shape =
        screen.start_cursor.shape_valid ? screen.start_cursor.shape : overwrite_cursor;
    show_cursor(shape);
}

void follow_output_position() {
    display().place_cursor(screen.row, cursor_column());
    if (screen.cursor_visible) {
        display().hide_cursor();
        screen.cursor_visible = false;
    }
}

void blank_window() {
    display().fill(screen.window_top, 1, screen.window_bottom, screen.width,
                   screen.attribute.value);
}

void draw_label_row() {
    std::uint8_t cells[80];
    std::fill(cells, cells + screen.width, std::uint8_t{' '});
    if (screen.label_row_on) {
        // Fields of 8 columns, each holding only its key number: the program
        // defines no key texts.
        for (int field = 0; field < screen.width / 8; ++field) {
            char number[4];
            const int digits = std::snprintf(number, sizeof number, "%d", field + 1);
            std::copy(number, number + digits, cells + field * 8);
        }
    }
    display().write_cells(screen.height, 1, cells, screen.width, screen.attribute.value);
}

void clear_screen() {
    take_over_screen();
    blank_window();
    draw_label_row();
    screen.row = screen.window_top;
    screen.column = 1;
    follow_output_position();
}

void set_color(std::optional<int> foreground, std::optional<int> background) {
    take_over_screen();
    const auto out_of_range = [](std::optional<int> value, int highest) {
        return value && (*value < 0 || *value > 255 || *value > highest);
    };
    if ((!foreground && !background) || out_of_range(foreground, 31) ||
        out_of_range(background, 15))
        raise_error(illegal_function_call);
    if (foreground)
        screen.foreground = static_cast<std::uint8_t>(*foreground);
    if (background)
        screen.background = static_cast<std::uint8_t>(*background);
    screen.attribute = attribute_for(screen.foreground, screen.background);
}

void toggle_label_row() {
    take_over_screen();
    screen.label_row_on = !screen.label_row_on;
    draw_label_row();
}

int columns_used() {
    if (run_state().stdout_redirected)
        return screen.output_column - 1;
    return screen.column - 1;
}

int screen_width() { return screen.width; }

void set_position(int row, int column) {
    screen.row = static_cast<std::uint8_t>(row);
    screen.column = static_cast<std::uint8_t>(column);
    display().place_cursor(screen.row, cursor_column());
}

void skip_to_next_row() {
    screen.column = 1;
    if (screen.row == screen.height)
        screen.row = screen.window_bottom;
    else if (screen.row < screen.window_bottom)
        ++screen.row;
}

void show_cursor(CursorShape shape) {
    display().place_cursor(screen.row, cursor_column());
    display().show_cursor(shape);
    screen.cursor_visible = true;
}

void hide_cursor() {
    display().hide_cursor();
    screen.cursor_visible = false;
}

void beep() {
    if (run_state().stdout_redirected)
        write_standard_output("\a");
    else
        display().beep();
}
