// Any keys, typed slowly or in bursts, into one line on a blank screen: the
// editor never crashes, keeps its line well formed, and the screen shows the
// line exactly, with blanks wherever an older, longer text stood.
//
// Input: one byte for the geometry and start column, then triples of (pause
// before the key, character code, scan code).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/line_editor.h"
#include "console/text_screen.h"
#include "platform/memory/memory_display.h"
#include "platform/memory/memory_host.h"
#include "platform/memory/memory_keyboard.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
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
    if (size < 1)
        return 0;
    const int width = data[0] & 0x80 ? 40 : 80;
    const int start_column = 1 + (data[0] & 0x7F) % width;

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

    for (std::size_t at = 1; at + 3 <= size; at += 3) {
        const PcKey key{data[at + 1], data[at + 2]};
        if (is_stop(key))
            continue;
        if (data[at] & 1)
            keyboard.act([] {});
        keyboard.type(key);
    }
    try {
        read_line();
    } catch (const ScriptExhausted&) {
    }

    const LineEditor& editor = line_editor();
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
