#include "platform/windows/windows_startup.h"

#include "arithmetic/extended.h"
#include "runtime/faults.h"
#include "runtime/run_state.h"

namespace {

WindowsConsole* the_console = nullptr;
ConsoleKeyEvents* the_keys = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER filter_before = nullptr;
PVOID early_handler = nullptr;
PVOID fault_handler = nullptr;
unsigned short control_word_before = 0;

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return TRUE;  // a key, read as its character code
    case CTRL_BREAK_EVENT:
        if (the_keys != nullptr)
            the_keys->break_signalled();
        return TRUE;
    default:
        // The window closes, the user logs off, the system shuts down: the
        // console as found, then the system ends the process.
        if (the_console != nullptr)
            the_console->give_back();
        return FALSE;
    }
}

LONG WINAPI on_crash(EXCEPTION_POINTERS* exception) {
    if (the_console != nullptr)
        the_console->give_back();
    if (filter_before != nullptr)
        return filter_before(exception);
    return EXCEPTION_CONTINUE_SEARCH;
}

void guard() {
    SetConsoleCtrlHandler(on_console_event, TRUE);
    filter_before = SetUnhandledExceptionFilter(on_crash);
}

void unguard() {
    SetUnhandledExceptionFilter(filter_before);
    SetConsoleCtrlHandler(on_console_event, FALSE);
}

// The unit's state after a trapped exception: its marks cleared and the
// control word as the arithmetic wants it, so that the report's own
// arithmetic runs.
void settle_floating_point() {
    const unsigned short word = x87_control_word;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(word));
}

LONG WINAPI on_early_fault(EXCEPTION_POINTERS* exception) {
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_INT_DIVIDE_BY_ZERO)
        return EXCEPTION_CONTINUE_SEARCH;
    early_division_fault();
}

// SSE's unmasked exceptions arrive as one code; its status bits say which.
int sse_exception(const CONTEXT& context) {
    const DWORD status = context.MxCsr;
    if (status & 0x01)
        return 0x81;
    if (status & 0x04)
        return 0x83;
    if (status & 0x08)
        return 0x84;
    return 0;
}

// Runs in place of the faulting instruction, which is the program's own
// arithmetic: the report and the end road run here, and nothing returns to
// it. An error handed to an interceptor would be thrown, and nothing may be
// thrown out of this handler, so a fault always ends the program.
LONG WINAPI on_fault(EXCEPTION_POINTERS* exception) {
    int code = 0;
    switch (exception->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        code = -1;
        break;
    case EXCEPTION_INT_OVERFLOW:
        code = -2;
        break;
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK:
        code = 0x81;
        break;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        code = 0x83;
        break;
    case EXCEPTION_FLT_OVERFLOW:
        code = 0x84;
        break;
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_UNDERFLOW:
        code = -1;
        break;
    case STATUS_FLOAT_MULTIPLE_TRAPS:
    case STATUS_FLOAT_MULTIPLE_FAULTS:
        code = sse_exception(*exception->ContextRecord);
        if (code == 0)
            code = -1;
        break;
    default:
        return EXCEPTION_CONTINUE_SEARCH;  // not arithmetic: C++ exceptions, crashes
    }
    run_state().interceptor = false;
    settle_floating_point();
    switch (code) {
    case -1:
        division_fault();
    case -2:
        overflow_trap();
    default:
        raise_floating_point_exception(code);
    }
}

bool start_floating_point(ArithmeticBackend backend) {
    asm volatile("fnstcw %0" : "=m"(control_word_before));
    settle_floating_point();
    select_arithmetic_backend(backend);
    return true;
}

void stop_floating_point() { asm volatile("fldcw %0" : : "m"(control_word_before)); }

}  // namespace

StartupSystem windows_startup_system(WindowsConsole& console, ConsoleKeyEvents& keys) {
    the_console = &console;
    the_keys = &keys;
    StartupSystem system;
    system.guard_signals = guard;
    system.unguard_signals = unguard;
    system.install_early_division_handler = [] {
        early_handler = AddVectoredExceptionHandler(1, on_early_fault);
    };
    system.remove_early_division_handler = [] {
        if (early_handler != nullptr)
            RemoveVectoredExceptionHandler(early_handler);
        early_handler = nullptr;
    };
    system.start_floating_point = start_floating_point;
    system.stop_floating_point = stop_floating_point;
    system.install_fault_handlers = [] {
        fault_handler = AddVectoredExceptionHandler(1, on_fault);
    };
    system.remove_fault_handlers = [] {
        if (fault_handler != nullptr)
            RemoveVectoredExceptionHandler(fault_handler);
        fault_handler = nullptr;
    };
    system.give_back_terminal = [] { the_console->give_back(); };
    system.take_over_break_checking = [] { return the_console->processed_input_found(); };
    system.restore_break_checking = [] {};
    return system;
}
