#include "platform/windows/windows_system.h"

namespace {

WindowsConsole* the_console = nullptr;
WindowsKeyboard* the_keyboard = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER filter_found = nullptr;
FaultHandler early_fault = nullptr;
FaultHandler fault = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        return TRUE;  // a key, read as its character code
    case CTRL_BREAK_EVENT:
        if (the_keyboard != nullptr)
            the_keyboard->break_signalled();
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
    if (filter_found != nullptr)
        return filter_found(exception);
    return EXCEPTION_CONTINUE_SEARCH;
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
    early_fault(ArithmeticFault::division);
    return EXCEPTION_CONTINUE_SEARCH;  // not reached: the frame ends the run
}

// SSE's unmasked exceptions arrive as one code; its status bits say which.
ArithmeticFault sse_fault(const CONTEXT& context) {
    const DWORD status = context.MxCsr;
    if (status & 0x01)
        return ArithmeticFault::invalid;
    if (status & 0x04)
        return ArithmeticFault::zero_divide;
    if (status & 0x08)
        return ArithmeticFault::overflow;
    return ArithmeticFault::division;
}

// Runs in place of the faulting instruction, which is the program's own
// arithmetic: the frame reports and takes the end road from here, and
// nothing returns to it. Every other exception (a C++ exception is one to
// Windows too, a crash) passes on.
LONG WINAPI on_fault(EXCEPTION_POINTERS* exception) {
    ArithmeticFault kind = ArithmeticFault::division;
    switch (exception->ExceptionRecord->ExceptionCode) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_UNDERFLOW:
        break;
    case EXCEPTION_INT_OVERFLOW:
        kind = ArithmeticFault::integer_overflow;
        break;
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK:
        kind = ArithmeticFault::invalid;
        break;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        kind = ArithmeticFault::zero_divide;
        break;
    case EXCEPTION_FLT_OVERFLOW:
        kind = ArithmeticFault::overflow;
        break;
    case STATUS_FLOAT_MULTIPLE_TRAPS:
    case STATUS_FLOAT_MULTIPLE_FAULTS:
        kind = sse_fault(*exception->ContextRecord);
        break;
    default:
        return EXCEPTION_CONTINUE_SEARCH;
    }
    settle_floating_point();
    fault(kind);
    return EXCEPTION_CONTINUE_SEARCH;  // not reached: the frame ends the run
}

}  // namespace

WindowsSystem::WindowsSystem(WindowsConsole& console, WindowsDisplay& display,
                             WindowsKeyboard& keyboard)
    : console_(console), display_(display), keyboard_(keyboard) {
    the_console = &console;
    the_keyboard = &keyboard;
}

void WindowsSystem::guard_ways_out() {
    SetConsoleCtrlHandler(on_console_event, TRUE);
    filter_found = SetUnhandledExceptionFilter(on_crash);
}

void WindowsSystem::unguard_ways_out() {
    SetUnhandledExceptionFilter(filter_found);
    SetConsoleCtrlHandler(on_console_event, FALSE);
}

void WindowsSystem::install_early_fault_handler(FaultHandler on_fault_found) {
    early_fault = on_fault_found;
    early_handler_ = AddVectoredExceptionHandler(1, on_early_fault);
}

void WindowsSystem::remove_early_fault_handler() {
    if (early_handler_ != nullptr)
        RemoveVectoredExceptionHandler(early_handler_);
    early_handler_ = nullptr;
}

FloatingPoint WindowsSystem::start_floating_point(bool software_asked) {
    asm volatile("fnstcw %0" : "=m"(control_word_found_));
    settle_floating_point();
    return software_asked ? FloatingPoint::software : FloatingPoint::hardware;
}

void WindowsSystem::stop_floating_point() { asm volatile("fldcw %0" : : "m"(control_word_found_)); }

void WindowsSystem::install_fault_handlers(FaultHandler on_fault_found) {
    fault = on_fault_found;
    fault_handler_ = AddVectoredExceptionHandler(1, on_fault);
}

void WindowsSystem::remove_fault_handlers() {
    if (fault_handler_ != nullptr)
        RemoveVectoredExceptionHandler(fault_handler_);
    fault_handler_ = nullptr;
}

std::optional<std::string> WindowsSystem::console_unusable() {
    std::string reason;
    if (display_.usable(reason))
        return std::nullopt;
    return reason;
}

void WindowsSystem::give_back_console() { console_.give_back(); }

bool WindowsSystem::take_over_break_checking(StopHandler on_stop) {
    keyboard_.set_stop_handler(on_stop);
    return console_.processed_input_found();
}

void WindowsSystem::restore_break_checking() { keyboard_.set_stop_handler(nullptr); }
