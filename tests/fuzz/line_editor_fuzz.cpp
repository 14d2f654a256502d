// Any keys, typed slowly or in bursts, into one line on a blank screen, or
// any bytes of a redirected standard input (the filter mode): the editor
// never crashes, keeps its line well formed, and the screen shows the line
// exactly, with blanks wherever an older, longer text stood. Once the line
// is accepted, its copy to the printer (printer echo on) and to a
// redirected standard output is exactly the accepted line; before that,
// neither gets a byte.
//
// Input: one byte for the geometry and start column, one for the mode (bit
// 0: the rest is standard input's bytes; bit 1: printer echo on; bit 2:
// standard output redirected), then triples of (pause before the key,
// character code, scan code), or standard input's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/line_editor.h"
#include "console/text_screen.h"
#include "platform/memory/memory_display.h"
#include "platform/memory/memory_host.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"

namespace {

// The stop keys end the program; they have their own tests.
bool is_stop(PcKey key) { return key.character == 3 || (key.character == 0 && key.scan == 0); }

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const int width = data[0] & 0x80 ? 40 : 80;
    const int start_column = 1 + (data[0] & 0x7F) % width;
    const bool filter_input = (data[1] & 1) != 0;
    const bool printer_echo = (data[1] & 2) != 0;
    const bool output_redirected = (data[1] & 4) != 0;

    MemoryDisplay display(width, 25);
    MemoryKeyboard keyboard;
    keyboard.enhanced_keyboard = (data[0] & 0x40) != 0;
    MemoryHost host;
    reset_text_screen();
    reset_line_editor();
    reset_run_state();
    reset_key_events();
    install_platform(&display, &keyboard, &host);
    init_screen();
    set_position(1, start_column);
    RunState& state = run_state();
    state.stdin_redirected = host.stdin_redirected = filter_input;
    state.stdout_redirected = host.stdout_redirected = output_redirected;
    text_screen().printer_echo = printer_echo;

    if (filter_input) {
        // The stop byte ends the program; it has its own tests.
        for (std::size_t at = 2; at < size; ++at)
            if (data[at] != 3)
                host.stdin_bytes += static_cast<char>(data[at]);
    } else {
        for (std::size_t at = 2; at + 3 <= size; at += 3) {
            const PcKey key{data[at + 1], data[at + 2]};
            if (is_stop(key))
                continue;
            if (data[at] & 1)
                keyboard.act([] {});
            keyboard.type(key);
        }
    }
    // The end of the input comes back here rather than end the run.
    state.interceptor = true;
    bool accepted = false;
    try {
        read_line();
        accepted = true;
    } catch (const ScriptExhausted&) {
    } catch (const InterceptedError& error) {
        check(filter_input && error.id == input_past_end_error);
    }
    state.interceptor = false;

    const LineEditor& editor = line_editor();
    const std::string line(reinterpret_cast<const char*>(editor.text), editor.length);
    const std::string copy = accepted ? line : std::string();
    check(host.printer_bytes == (printer_echo ? copy : std::string()));
    // A redirected standard output also takes the beeps (BEL), all before
    // the copy; a line never holds that byte.
    const std::size_t beeps = host.stdout_bytes.find_first_not_of('\a');
    const std::string after_beeps =
        beeps == std::string::npos ? std::string() : host.stdout_bytes.substr(beeps);
    check(after_beeps == (output_redirected ? copy : std::string()));
    check(output_redirected || host.stdout_bytes.empty());

    check(editor.length <= longest_line);
    check(editor.cursor <= editor.length);
    check(editor.text[editor.length] == 0);

    // From the start on, the line's characters; every other cell of the text
    // window blank in the first attribute. Text that long never scrolls from row 1.
    const int first = start_column - 1;
    for (int row = 1; row <= 24; ++row) {
        for (int column = 1; column <= width; ++column) {
            const int index = (row - 1) * width + (column - 1) - first;
            const Cell cell = display.cell(row, column);
            if (index >= 0 && index < editor.length)
                check(cell == Cell{editor.text[index], 0x07});
            else
                check(cell == Cell{' ', 0x07});
        }
    }
    install_platform(nullptr, nullptr, nullptr);
    return 0;
}
