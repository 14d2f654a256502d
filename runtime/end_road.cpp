#include "runtime/end_road.h"

#include "console/text_screen.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/hook_list.h"
#include "runtime/message_table.h"
#include "runtime/wait_any_key.h"

namespace {

// Set once the end road has begun: a way out taken on it (a failing write
// during the key wait or the console's restoration) only finishes the undo.
bool road_begun = false;

// Set when the run ends for a reason with no message of its own.
bool reader_lost = false;

bool is_start_up_failure(MessageId error) {
    return message_for(error).message_class == MessageClass::start_up_failure;
}

// The user asked for a Break; every other report ends a run that failed.
int exit_code_for(MessageId error) {
    if (reader_lost)
        return Host::lost_reader_exit;
    return error == 0 || error == break_message ? 0 : 1;
}

void wait_after_report() {
    const RunState& state = run_state();
    if (state.error != 0 && !state.stdin_redirected && !state.stdout_redirected)
        wait_any_key();
}

void restore_console() {
    if (!text_screen().used)
        return;
    restore_screen();
    platform().display->present();
}

}  // namespace

void enter_termination_hooks() {
    hook_lists().termination.add(wait_after_report);
    hook_lists().termination.add(restore_console);
    hook_lists().termination.add(remove_break_handler);
}

[[noreturn]] void end_program() {
    run_state().error = 0;
    take_end_road();
}

[[noreturn]] void take_end_road() {
    if (!road_begun) {
        road_begun = true;
        hook_lists().end.run();
        if (!is_start_up_failure(run_state().error))
            hook_lists().termination.run();
    }
    undo_all();
    platform().host->exit_process(exit_code_for(run_state().error));
}

[[noreturn]] void end_on_lost_reader() {
    reader_lost = true;
    if (!road_begun)
        run_state().error = 0;  // a normal end but for its exit: no key wait
    take_end_road();
}

[[noreturn]] void take_fatal_end_road() {
    road_begun = true;
    undo_all();
    platform().host->exit_process(255);
}

void reset_end_road() {
    road_begun = false;
    reader_lost = false;
}
