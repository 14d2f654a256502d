// The fixture of the text-screen tests: the memory platform with the screen
// initialised from the display, as start-up leaves it.
#pragma once

#include <utility>

#include "console/text_screen.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"
#include "tests/support/memory_platform.h"
#include "tests/support/screen_check.h"

class Screen : public MemoryPlatform {
  protected:
    Screen() { init_screen(); }

    // Starts over on a display of another geometry.
    void start_on(int columns, int rows) {
        use_display(columns, rows);
        init_screen();
    }

    std::pair<int, int> position() const { return {text_screen().row, text_screen().column}; }
    std::pair<int, int> display_cursor() {
        const CursorState cursor = display.cursor();
        return {cursor.row, cursor.column};
    }
};

using Position = std::pair<int, int>;

// The error an operation raises, caught through the interceptor so that the
// run-time frame's report and end road stay out of the test; 0 if it returned.
template <typename Call> MessageId error_raised_by(Call call) {
    run_state().interceptor = true;
    MessageId raised = 0;
    try {
        call();
    } catch (const InterceptedError& error) {
        raised = error.id;
    }
    run_state().interceptor = false;
    return raised;
}
