#include "console/text_screen.h"
#include "platform/platform.h"
#include "runtime/end_road.h"
#include "runtime/message_table.h"
#include "runtime/run_state.h"
#include "runtime/teletype.h"

namespace {

// Long enough for a key still held from the stop or the last Enter to be
// let go of, short enough not to be noticed.
constexpr int settle_ms = 100;

}  // namespace

void wait_any_key() {
    const RunState& state = run_state();
    if (state.stdin_redirected || state.stdout_redirected)
        return;
    Platform& devices = platform();
    teletype_line_end();
    write_message(hit_any_key_message);
    if (devices.display != nullptr)
        devices.display->present();
    devices.host->sleep_ms(settle_ms);
    // No Break poll here: the keyboard handler swallows the stop and pause
    // keys, so only another key ends the wait.
    Keyboard& keyboard = *devices.keyboard;
    keyboard.discard_typeahead();
    // A terminal that hung up gives no key to wait for. A key ends the wait
    // when it gives a character or an extended code: the empty word that
    // Ctrl-Break leaves in the PC's buffer does not.
    for (;;) {
        while (!keyboard.key_waiting() && !keyboard.input_ended()) {
            // Each wake-up may follow a stop and continue (the terminal must be
            // taken again, or no key arrives in raw mode) or a resize (repaint).
            if (devices.display != nullptr)
                devices.display->present();
            keyboard.wait_for_key_or_wake();
        }
        if (!keyboard.key_waiting() || keyboard.take_key() != PcKey{0, 0})
            break;
    }
    teletype_line_end();
}
