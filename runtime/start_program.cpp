#include "runtime/start_program.h"

#include "console/input_values.h"
#include "console/string_space.h"
#include "console/text_screen.h"
#include "platform/platform.h"
#include "runtime/end_road.h"
#include "runtime/fatal_error.h"
#include "runtime/faults.h"
#include "runtime/hook_list.h"
#include "runtime/message_table.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"
#include "runtime/startup_system.h"

namespace {

constexpr std::uint16_t poll_for_break_option = 0x0001;

StartupSystem& installed = startup_system();
StartUpState& state = start_up_state();
MemoryPlan& plan = state.plan;

bool version_below(int major, int minor) {
    if (!installed.version)
        return false;
    const SystemVersion& v = *installed.version;
    return v.major < major || (v.major == major && v.minor < minor);
}

// The put-back of a change, run by the end road through the undo stack.
template <std::function<void()> StartupSystem::*put_back> void put_back_change() {
    if (const auto& routine = installed.*put_back)
        routine();
}

// Makes one change through the system and records its put-back; a facility
// the platform does not have changes nothing and records nothing.
template <std::function<void()> StartupSystem::*put_back>
void change(const char* what, const std::function<void()>& install) {
    if (!install)
        return;
    install();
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
    undo_now(put_back_change<&StartupSystem::give_back_terminal>);
}

// Start list.

void check_version() {
    if (version_below(2, 10))
        raise_error(requires_version_message);
}

void install_fault_handlers() {
    change<&StartupSystem::remove_fault_handlers>("fault handlers",
                                                  installed.install_fault_handlers);
}

void initialise_console() {
    if (installed.console_unusable) {
        if (const std::optional<std::string> reason = installed.console_unusable()) {
            platform().host->write_stderr(*reason + "\n");
            raise_error(initialization_error_message);
        }
    }
    // From here on the display may take the terminal (its start-up query).
    if (installed.give_back_terminal)
        push_undo("terminal", put_back_change<&StartupSystem::give_back_terminal>);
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
    if (!installed.take_over_break_checking)
        return;
    run_state().saved_break_check = installed.take_over_break_checking();
    push_undo("break checking", put_back_change<&StartupSystem::restore_break_checking>);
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

bool start_floating_point(ArithmeticBackend backend) {
    if (installed.start_floating_point)
        return installed.start_floating_point(backend);
    select_arithmetic_backend(backend);
    return true;
}

// "NO87" asks for the software arithmetic.
ArithmeticBackend backend_asked_for(const std::optional<std::string>& no87) {
    return no87 ? ArithmeticBackend::software : ArithmeticBackend::hardware;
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
    change<&StartupSystem::unguard_signals>("signal guard", installed.guard_signals);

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

    change<&StartupSystem::remove_early_division_handler>("early division handler",
                                                          installed.install_early_division_handler);

    // The floating-point support.
    const std::optional<std::string> no87 = platform().host->environment("NO87");
    if (!start_floating_point(backend_asked_for(no87)))
        fatal_error(2);
    state.floating_point_started = true;
    push_undo("floating point", put_back_change<&StartupSystem::stop_floating_point>);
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
