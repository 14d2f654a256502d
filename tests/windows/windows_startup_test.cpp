// What start-up installs on Windows: the x87 control word it sets itself,
// and the vectored exception handlers that make the processor's faults the
// run time's errors, each fault in a child process (a death test).
#include "platform/windows/windows_system.h"

#include <cstdio>
#include <string_view>

#include <gtest/gtest.h>

#include "arithmetic/extended.h"
#include "platform/memory/memory_display.h"
#include "platform/memory/memory_host.h"
#include "platform/platform.h"
#include "platform/windows/windows_display.h"
#include "runtime/faults.h"
#include "runtime/run_state.h"

namespace {

unsigned short control_word() {
    unsigned short word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

void set_control_word(unsigned short word) { asm volatile("fldcw %0" : : "m"(word)); }

// The memory host whose reports reach the death test (on standard error)
// and whose end is the process's.
class ReportingHost : public MemoryHost {
  public:
    DeviceFailure write_stdout(std::string_view bytes) override {
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
        std::fflush(stderr);
        return {};
    }

  private:
    [[noreturn]] void end_process(int exit_code) override {
        std::fflush(stderr);
        ExitProcess(static_cast<UINT>(exit_code));
    }
};

// The Windows system of start-up, on memory devices (a test has no console).
WindowsSystem& windows_system() {
    static WindowsConsole console;
    static WindowsDisplay display(console);
    static WindowsKeyboard keyboard(console, display);
    static MemoryDisplay cells;
    static ReportingHost host;
    host.stdout_redirected = true;
    host.stdin_redirected = true;
    install_platform(&cells, nullptr, &host);
    run_state().stdout_redirected = true;
    run_state().stdin_redirected = true;
    static WindowsSystem system(console, display, keyboard);
    return system;
}

// Both volatile: with a known dividend the compiler needs no division.
volatile int dividend = 1;
volatile int divisor = 0;
volatile int quotient = 0;

}  // namespace

TEST(WindowsFloatingPoint, StartUpSetsTheControlWordTheX87BackendNeedsAndPutsItBack) {
    WindowsSystem& system = windows_system();
    // The C run-time's other object leaves double precision.
    const unsigned short found = 0x027F;
    set_control_word(found);
    ASSERT_FALSE(hardware_arithmetic_available());
    EXPECT_EQ(system.start_floating_point(false), FloatingPoint::hardware);
    EXPECT_EQ(control_word(), x87_control_word);
    EXPECT_TRUE(hardware_arithmetic_available());
    system.stop_floating_point();
    EXPECT_EQ(control_word(), found);

    EXPECT_EQ(system.start_floating_point(true), FloatingPoint::software);
    system.stop_floating_point();
    set_control_word(x87_control_word);
}

TEST(WindowsFaultsDeathTest, ADivisionFaultIsReportedAndEndsTheRun) {
    EXPECT_EXIT(
        {
            windows_system().install_fault_handlers(arithmetic_fault);
            run_state().interceptor = true;  // never thrown out of the handler
            quotient = dividend / divisor;
            ExitProcess(0);
        },
        testing::ExitedWithCode(1), "Division by zero");
}

TEST(WindowsFaultsDeathTest, ADivisionFaultBeforeTheRunTimesHandlersIsFatal) {
    EXPECT_EXIT(
        {
            windows_system().install_early_fault_handler(early_fault);
            quotient = dividend / divisor;
            ExitProcess(0);
        },
        testing::ExitedWithCode(255), "R6003");
}

TEST(WindowsFaultsDeathTest, AnUnmaskedInvalidOperationIsItsRunTimeError) {
    EXPECT_EXIT(
        {
            windows_system().install_fault_handlers(arithmetic_fault);
            // Invalid operation unmasked: the square root of -1 traps.
            set_control_word(x87_control_word & ~1u);
            asm volatile("fld1\n\tfchs\n\tfsqrt\n\tfstp %%st(0)\n\tfwait" ::: "memory");
            ExitProcess(0);
        },
        testing::ExitedWithCode(1), "Overflow");
}

TEST(WindowsFaultsDeathTest, OtherExceptionsPassTheHandlers) {
    // A C++ exception is an exception to Windows too: it must pass untouched.
    EXPECT_EXIT(
        {
            windows_system().install_fault_handlers(arithmetic_fault);
            try {
                throw 42;
            } catch (int value) {
                ExitProcess(static_cast<UINT>(value));
            }
        },
        testing::ExitedWithCode(42), "");
}
