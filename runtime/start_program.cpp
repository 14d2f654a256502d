#include "runtime/start_program.h"

#include "arithmetic/extended.h"
#include "console/input_values.h"
#include "console/string_space.h"
#include "console/text_screen.h"
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/end_road.h"
#include "runtime/fatal_error.h"
#include "runtime/faults.h"
#include "runtime/hook_list.h"
#include "runtime/message_table.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"
#include "runtime/startup_record.h"

namespace {

constexpr std::uint16_t poll_for_break_option = 0x0001;

StartupRecord& installed = startup_record();
StartUpState& state = start_up_state();
MemoryPlan& plan = state.plan;

System& system() { return *platform().system; }

bool version_below(int major, int minor) {
    const std::optional<SystemVersion> version = system().version();
    if (!version)
        return false;
    return version->major < major || (version->major == major && version->minor < minor);
}

// The put-back of a change, run by the end road through the undo stack.
template <void (System::*put_back)()> void put_back_change() { (system().*put_back)(); }

// Records the put-back of a change just made through the system.
template <void (System::*put_back)()> void changed(const char* what) {
    push_undo(what, put_back_change<put_back>);
}

void release_display() { platform().display->release(); }

// On the way out the terminal goes back with the keyboard, right after the
// console's restoration and before the system's own break checking: a stop
// key pressed meanwhile is only recorded, and the run ends as it was ending.
// A start-up failure skips this, and the undo stack gives the terminal back
// in its turn.
void give_back_console() {
    undo_now(release_display);
    undo_now(put_back_change<&System::give_back_console>);
}

// Start list.

void check_version() {
    if (version_below(2, 10))
        raise_error(requires_version_message);
}

void install_fault_handlers() {
    system().install_fault_handlers(arithmetic_fault);
    changed<&System::remove_fault_handlers>("fault handlers");
}

void initialise_console() {
    if (const std::optional<std::string> reason = system().console_unusable()) {
        platform().host->write_stderr(*reason + "\n");
        raise_error(initialization_error_message);
    }
    // From here on the display may take the terminal (its start-up query).
    changed<&System::give_back_console>("console");
    push_undo("display", release_display);
    init_screen();
}

void set_string_space_bounds() {
    if (!plan.has_string_room())
        raise_error(no_string_room_message);
    set_string_space(plan.string_space);
}

void find_redirection() {
    run_state().stdout_redirected = !platform().host->stdout_is_console();
    run_state().stdin_redirected = !platform().host->stdin_is_console();
}

void take_over_break_checking() {
    run_state().saved_break_check = system().take_over_break_checking(record_stop_event);
    changed<&System::restore_break_checking>("break checking");
}

void copy_break_option() {
    run_state().break_checking = (program_module().options & poll_for_break_option) != 0;
}

// Re-initialisation list.

void initialise_string_space() {
    if (!plan.string_space_usable())
        raise_error(out_of_memory_error);
}

// The pieces of the run time the calculator uses enter their routines. The
// machine's model byte and equipment word have no counterpart here, and the
// calculator sets no event traps: those slots stay empty.
void select_run_time_pieces() {
    HookList& start = hook_lists().start;
    start.add(check_version);
    start.add(install_fault_handlers);
    start.add(nullptr);  // machine model and keyboard type: the keyboard answers when asked
    start.add(initialise_console);
    start.add(set_string_space_bounds);
    start.add(find_redirection);
    start.add(take_over_break_checking);
    start.add(copy_break_option);

    HookList& again = hook_lists().reinitialisation;
    again.add(initialise_string_space);
    again.add(reset_floating_point_state);
    again.add(nullptr);  // event traps

    enter_termination_hooks();
    hook_lists().termination.add(give_back_console);

    // A failing step's held texts are let go before its report.
    hook_lists().error.add(end_input);
}

// "NO87" asks for the software arithmetic; the system says which one it
// gives.
bool start_floating_point(const std::optional<std::string>& no87) {
    switch (system().start_floating_point(no87.has_value())) {
    case FloatingPoint::hardware:
        select_arithmetic_backend(ArithmeticBackend::hardware);
        return true;
    case FloatingPoint::software:
        select_arithmetic_backend(ArithmeticBackend::software);
        return true;
    case FloatingPoint::failed:
        break;
    }
    return false;
}

// Its value, less leading blanks, is shown when there is any, once the
// support runs: a support that cannot start shows only its fatal message.
void show_no87(const std::optional<std::string>& no87) {
    if (!no87)
        return;
    const std::size_t first = no87->find_first_not_of(' ');
    if (first != std::string::npos)
        platform().host->write_stdout(no87->substr(first) + "\r\n");
}

}  // namespace

[[noreturn]] void start_program() {
    system().guard_ways_out();
    changed<&System::unguard_ways_out>("ways out guarded");

    // The operating system's version (a platform that reports none passes).
    if (version_below(2, 0))
        take_end_road();

    // The memory plan.
    plan = plan_memory(installed.memory.value_or(default_memory_figures(program_module())));
    if (!plan.stack_fits())
        fatal_error(0);

    // The module and its variables.
    if (program_module().clear_variables)
        program_module().clear_variables();
    reset_floating_point_state();

    system().install_early_fault_handler(early_fault);
    changed<&System::remove_early_fault_handler>("early fault handler");

    // The floating-point support.
    const std::optional<std::string> no87 = platform().host->environment("NO87");
    if (!start_floating_point(no87))
        fatal_error(2);
    state.floating_point_started = true;
    changed<&System::stop_floating_point>("floating point");
    show_no87(no87);
    reset_floating_point_state();

    select_run_time_pieces();
    hook_lists().start.run();
    hook_lists().reinitialisation.run();

    // Entering the program's code.
    if (!stack_holds_frame(program_module().frame_size))
        raise_error(out_of_stack_space_message);
    state.program_entered = true;
    if (installed.enter_program)
        installed.enter_program();
    // The calculator's entry never returns; an empty program or one a test
    // gives ends here.
    end_program();
}
