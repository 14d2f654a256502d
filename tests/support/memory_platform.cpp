/*
 * Brackets each test between two resets of the program's global records, so that neither earlier
 * tests nor this one leak state. The memory backends are installed only in between.
 */
#include "tests/support/memory_platform.h"

#include "arithmetic/extended.h"
#include "console/input_values.h"
#include "console/line_editor.h"
#include "console/string_space.h"
#include "console/text_screen.h"
#include "runtime/break_poll.h"
#include "runtime/call_site.h"
#include "runtime/run_state.h"
#include "runtime/startup_record.h"

void reset_all_records() {
    reset_text_screen();
    reset_line_editor();
    reset_held_input();
    reset_string_space();
    reset_run_state();
    reset_key_events();
    reset_call_site();
    reset_start_up();
    select_arithmetic_backend(ArithmeticBackend::hardware);
}

MemoryPlatform::MemoryPlatform() {
    reset_all_records();
    install_platform(&display, &keyboard, &host);
}

// The members die after this body, so the platform must drop its pointers to them first.
MemoryPlatform::~MemoryPlatform() {
    install_platform(nullptr, nullptr, nullptr);
    reset_all_records();
}

void MemoryPlatform::use_display(int columns, int rows) {
    display.set_device_mode(DisplayMode{true, columns, rows});
    reset_text_screen();
}

// Only ProcessExit is caught; another exception passes through to the calling test.
int exit_code_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProcessExit& exit) {
        return exit.exit_code;
    }
    ADD_FAILURE() << "the call returned instead of ending the process";
    return -1;
}
