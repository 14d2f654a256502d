#include "console/line_editor.h"

#include <cstring>

#include "console/codes.h"
#include "console/key_table.h"
#include "console/text_screen.h"
#include "console/write_char.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/device_errors.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"

namespace {

LineEditor editor;
LineEcho echo;

// ---- The screen side. The editor keeps no coordinates: it writes at the
// output position and moves back by relative steps.

bool wrap_pending() {
    const TextScreen& screen = text_screen();
    return screen.column == screen.width + 1;
}

// One byte of the line. In echo mode a lone 255 only marks the next byte, so
// the byte 255 itself goes out twice.
void echo_byte(std::uint8_t code) {
    if (code == byte_of(ControlCode::echo_marker))
        write_char(code);
    write_char(code);
}

void echo_blanks(int count) {
    for (int i = 0; i < count; ++i)
        echo_byte(' ');
}

// Moves the output position count cells back: one column left, or from column
// 1 to the last column of the row above. A pending wrap stands behind the last
// column, so its first step lands on that column.
void step_back(int count) {
    if (count <= 0)
        return;
    const TextScreen& screen = text_screen();
    int row = screen.row;
    int column = screen.column;
    for (int i = 0; i < count; ++i) {
        if (column > 1) {
            --column;
        } else if (row > screen.window_top) {
            --row;
            column = screen.width;
        }
    }
    set_position(row, column);
}

// Makes an owed wrap happen now, so that the cursor shows at column 1 of the
// next row (scrolling the window from its last row) rather than past the edge.
// The wrap is the display's alone: the copy of an accepted line that is
// being written takes no byte of it, or the printer would get a blank the
// line does not hold.
void wrap_step() {
    const bool copying = echo.line_copy;
    echo.line_copy = false;
    echo_byte(editor.cursor < editor.length ? editor.text[editor.cursor] : ' ');
    step_back(1);
    echo.line_copy = copying;
}

// Brings the screen up to date after a change, from redraw_from on.
void redraw() {
    step_back(editor.old_cursor - editor.redraw_from);
    for (int i = editor.redraw_from; i < editor.length; ++i)
        echo_byte(editor.text[i]);
    if (editor.old_length > editor.length) {
        echo_blanks(editor.old_length - editor.length);
        step_back(editor.old_length - editor.length);
    }
    const int back = editor.length - editor.cursor;
    step_back(back);
    if (back == 0 && wrap_pending())
        wrap_step();
}

// ---- Changes to the line.

void capture() {
    editor.redraw_from = editor.cursor;
    editor.old_cursor = editor.cursor;
    editor.old_length = editor.length;
}

void delete_at(int index) {
    std::memmove(editor.text + index, editor.text + index + 1,
                 static_cast<std::size_t>(editor.length - index));
    --editor.length;
    editor.redraw_from = static_cast<std::uint16_t>(index);
}

// Enters the pending characters as one group with one redraw; a group that
// would make the line longer than 255 characters is refused whole, with a beep.
void enter_pending() {
    const int count = editor.pending_count;
    if (count == 0)
        return;
    capture();
    editor.pending_count = 0;
    std::uint8_t* at = editor.text + editor.cursor;
    if (editor.insert_mode) {
        if (editor.length + count > longest_line) {
            beep();
            return;
        }
        std::memmove(at + count, at, static_cast<std::size_t>(editor.length - editor.cursor + 1));
        editor.length = static_cast<std::uint16_t>(editor.length + count);
    } else {
        const int extra = editor.cursor + count - editor.length;
        if (extra > 0 && editor.length + extra > longest_line) {
            beep();
            return;
        }
        if (extra > 0) {
            editor.length = static_cast<std::uint16_t>(editor.length + extra);
            editor.text[editor.length] = 0;
        }
    }
    std::memcpy(at, editor.pending, static_cast<std::size_t>(count));
    editor.cursor = static_cast<std::uint16_t>(editor.cursor + count);
    redraw();
}

void add_pending(std::uint8_t character) {
    if (editor.pending_count == sizeof editor.pending)
        enter_pending();
    editor.pending[editor.pending_count++] = character;
}

bool is_word_character(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void move_right_one() {
    echo_byte(editor.text[editor.cursor]);
    ++editor.cursor;
    if (wrap_pending())
        wrap_step();
}

// ---- The edit actions, one per edit code.

void move_home() {
    capture();
    editor.cursor = 0;
    redraw();
}

void move_to_end() {
    capture();
    editor.cursor = editor.length;
    redraw();
}

void word_left() {
    int to = editor.cursor;
    while (to > 0 && !is_word_character(editor.text[to - 1]))
        --to;
    while (to > 0 && is_word_character(editor.text[to - 1]))
        --to;
    step_back(editor.cursor - to);
    editor.cursor = static_cast<std::uint16_t>(to);
}

void word_right() {
    while (editor.cursor < editor.length && is_word_character(editor.text[editor.cursor]))
        move_right_one();
    while (editor.cursor < editor.length && !is_word_character(editor.text[editor.cursor]))
        move_right_one();
}

void leave_line() {
    hide_cursor();
    echo.on = false;
}

[[noreturn]] void stop() {
    move_to_end();
    leave_line();
    stop_on_break();
}

void erase_to_end() {
    capture();
    editor.length = editor.cursor;
    editor.text[editor.length] = 0;
    redraw();
}

void do_nothing() {}

// The echo of the editing stays on the display; the copy of the accepted
// line that Enter writes goes to the printer and to a redirected standard
// output, whose transcript thus holds the line once.
struct CopyScope {
    CopyScope() { echo.line_copy = true; }
    ~CopyScope() { echo.line_copy = false; }
    CopyScope(const CopyScope&) = delete;
    CopyScope& operator=(const CopyScope&) = delete;
};

void enter() {
    const TextScreen& screen = text_screen();
    const int row = screen.row;
    const int column = screen.column;
    const bool copy = run_state().stdout_redirected || screen.printer_echo;
    if (copy) {
        move_home();
        CopyScope scope;
        move_to_end();
    } else {
        move_to_end();
    }
    editor.done = true;
    set_position(row, column);
}

void erase_line() {
    capture();
    editor.cursor = 0;
    editor.redraw_from = 0;
    editor.length = 0;
    editor.text[0] = 0;
    redraw();
}

void move_right() {
    if (editor.cursor == editor.length)
        add_pending(' ');
    else
        move_right_one();
}

void move_left() {
    if (editor.cursor > 0) {
        step_back(1);
        --editor.cursor;
    }
}

void backspace() {
    capture();
    if (editor.cursor > 0) {
        --editor.cursor;
        delete_at(editor.cursor);
    } else if (editor.length > 0) {
        delete_at(0);
    }
    redraw();
}

// Tab stops count from the start of the typed text, not from the screen column.
void tab() {
    const int blanks = 8 - editor.cursor % 8;
    std::memset(editor.pending, ' ', static_cast<std::size_t>(blanks));
    editor.pending_count = static_cast<std::uint8_t>(blanks);
    enter_pending();
}

void toggle_insert_mode() { editor.insert_mode = !editor.insert_mode; }

void delete_character() {
    capture();
    if (editor.cursor < editor.length) {
        delete_at(editor.cursor);
        redraw();
    }
}

struct EditAction {
    EditCode code;
    bool insert_off;  // insert mode is switched off before the action
    void (*perform)();
};

// The edit codes that act; the key table's other edit codes beep.
// clang-format off
constexpr EditAction edit_actions[] = {
    {EditCode::word_left,    true,  word_left         },
    {EditCode::stop,         true,  stop              },
    {EditCode::erase_to_end, true,  erase_to_end      },
    {EditCode::word_right,   true,  word_right        },
    {EditCode::no_op,        true,  do_nothing        },
    {EditCode::home,         true,  move_home         },
    {EditCode::enter,        true,  enter             },
    {EditCode::end,          true,  move_to_end       },
    {EditCode::erase_line,   true,  erase_line        },
    {EditCode::right,        true,  move_right        },
    {EditCode::left,         true,  move_left         },
    {EditCode::backspace,    false, backspace         },
    {EditCode::tab,          false, tab               },
    {EditCode::insert_mode,  false, toggle_insert_mode},
    {EditCode::key_labels,   false, toggle_label_row  },
    {EditCode::delete_at,    false, delete_character  },
};
// clang-format on

void perform_edit(EditCode code) {
    for (const EditAction& action : edit_actions) {
        if (action.code == code) {
            if (action.insert_off)
                editor.insert_mode = false;
            action.perform();
            return;
        }
    }
    beep();
}

void act_on(KeyMeaning key) {
    switch (key.action) {
    case KeyAction::typed:
        add_pending(key.character);
        break;
    case KeyAction::beep:
        enter_pending();
        beep();
        break;
    case KeyAction::key_text:
        enter_pending();
        break;
    case KeyAction::edit:
        enter_pending();
        perform_edit(key.edit);
        break;
    case KeyAction::nothing:
        break;
    }
}

// ---- Where keys come from.

// Standard input ended while a line is read: the report follows the text.
// Characters still pending were never entered: the line ends as it stands,
// without them.
[[noreturn]] void input_has_ended() {
    editor.pending_count = 0;
    move_to_end();
    leave_line();
    raise_error(input_past_end_error);
}

// What a stop taken in the editor's wait amounts to: the Ctrl-Break key, whose
// edit action moves to the end of the text before "*Break*".
constexpr PcKey ctrl_break_key{0, 0};

// Sleeps until a key or a recorded event arrives. Every key that waits is
// handled before an event is taken, whether it was typed before the event's
// key or after it; a stop taken here comes back as the Ctrl-Break key. A
// terminal that hung up is the end of standard input.
PcKey wait_for_key() {
    Keyboard& keyboard = *platform().keyboard;
    for (;;) {
        if (keyboard.key_waiting())
            return keyboard.take_key();
        if (key_event_pending()) {
            keyboard.catch_up();
            if (!keyboard.key_waiting() && take_break_events())
                return ctrl_break_key;
            continue;
        }
        if (keyboard.input_ended())
            input_has_ended();
        platform().display->present();
        keyboard.wait_for_key_or_wake();
    }
}

// A byte of redirected standard input as a key. Text files here end their
// lines with a line feed alone, so a line feed is Enter, except right after a
// carriage return, where the pair is one line end.
KeyMeaning next_input_byte() {
    platform().display->present();
    const InputByte input = platform().host->read_stdin_byte();
    // The read is this wait: a stop (SIGINT) that came meanwhile is taken now,
    // before the byte, or the end of input, that ended it, and acts as the
    // stop key typed here.
    if (take_break_events())
        return edit_key(EditCode::stop);
    if (input.error != DeviceError::none) {
        leave_line();
        raise_error(device_error_id(input.error));
    }
    if (input.at_end())
        input_has_ended();
    const auto byte = static_cast<std::uint8_t>(input.byte);
    const bool after_carriage_return = editor.after_carriage_return;
    editor.after_carriage_return = byte == byte_of(ControlCode::carriage_return);
    if (byte == byte_of(ControlCode::line_feed))
        return after_carriage_return ? KeyMeaning{} : edit_key(EditCode::enter);
    if (byte == 0)
        return typed_key(254);
    if (byte < 32)
        return translate_control_code(byte);
    return typed_key(byte);
}

struct EchoModeScope {
    EchoModeScope() { echo.on = true; }
    ~EchoModeScope() { echo.on = false; }
    EchoModeScope(const EchoModeScope&) = delete;
    EchoModeScope& operator=(const EchoModeScope&) = delete;
};

}  // namespace

LineEditor& line_editor() { return editor; }

LineEcho& line_echo() { return echo; }

void reset_line_editor() {
    editor = LineEditor{};
    echo = LineEcho{};
}

void read_line() {
    editor.length = 0;
    editor.cursor = 0;
    editor.text[0] = 0;
    editor.insert_mode = false;
    editor.pending_count = 0;
    editor.done = false;
    EchoModeScope echoing;
    if (wrap_pending())
        wrap_step();

    Keyboard& keyboard = *platform().keyboard;
    const bool from_input = run_state().stdin_redirected;
    while (!editor.done) {
        // Characters typed while more keys already wait stay pending: a burst
        // is entered as groups, each with one redraw.
        if (!from_input && !keyboard.key_waiting())
            enter_pending();
        show_cursor(editor.insert_mode ? insert_cursor : overwrite_cursor);
        const KeyMeaning key =
            from_input ? next_input_byte() : translate_key(wait_for_key(), keyboard.enhanced());
        hide_cursor();
        act_on(key);
    }
}
