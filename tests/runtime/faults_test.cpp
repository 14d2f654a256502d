/*
 * Checks which run-time error number comes out of a floating-point exception code, an arithmetic
 * fault or a device error. The code tables are plain lookups; the fault tests let the raising call
 * end the run, take its exit code through exit_code_of and then read run_state().error. That
 * record outlasts a case, so the loops reset all records first and then set the redirected input
 * again, which the reset has cleared.
 */
#include "runtime/faults.h"

#include "arithmetic/extended.h"
#include "runtime/device_errors.h"
#include "runtime/startup_record.h"
#include "tests/support/both_backends.h"
#include "tests/support/memory_platform.h"

namespace {

TEST(FloatingPointException, MapsEachCodeOfTheTable) {
    const MessageId expected[] = {6, 5, 11, 6, 6, 5, 5, 5, 6, 5, 5};
    // The table is indexed by code - 0x81, so 0x83 takes the third entry, 11, and 0x8B the last. A
    // code on either side of the range, or 0, gives 0: no error.
    for (int code = 0x81; code <= 0x8B; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(error_for_floating_point_exception(code), expected[code - 0x81]);
    }
    EXPECT_EQ(error_for_floating_point_exception(0x80), 0);
    EXPECT_EQ(error_for_floating_point_exception(0x8C), 0);
    EXPECT_EQ(error_for_floating_point_exception(0), 0);
}

class Faults : public MemoryPlatform {
  protected:
    // With input redirected the key wait after an error report reads no key, so a raised error can
    // run on to its exit code.
    Faults() { run_state().stdin_redirected = true; }
};

// As the system hands them over: with a typed item being converted too,
// nothing is thrown to its interceptor.
TEST_F(Faults, BecomeTheirRunTimeErrors) {
    struct Case {
        ArithmeticFault fault;
        bool program_entered;
        MessageId error;
    };
    const Case cases[] = {
        {ArithmeticFault::division, true, division_by_zero_error},
        {ArithmeticFault::integer_overflow, true, overflow_error},
        {ArithmeticFault::integer_overflow, false, illegal_function_call},
        {ArithmeticFault::invalid, true, overflow_error},
        {ArithmeticFault::zero_divide, true, division_by_zero_error},
        {ArithmeticFault::overflow, true, overflow_error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.fault) << c.program_entered);
        reset_all_records();
        run_state().stdin_redirected = true;
        run_state().interceptor = true;
        // The same integer overflow is overflow_error once the program is entered and
        // illegal_function_call before that, so the flag is part of the case.
        start_up_state().program_entered = c.program_entered;
        EXPECT_EQ(exit_code_of([&] { arithmetic_fault(c.fault); }), 1);
        EXPECT_EQ(run_state().error, c.error);
    }
}

TEST_F(Faults, AnyFaultBeforeTheRunTimesHandlersIsFatal) {
    for (ArithmeticFault fault : {ArithmeticFault::division, ArithmeticFault::overflow}) {
        EXPECT_EQ(exit_code_of([&] { early_fault(fault); }), 255);
        EXPECT_EQ(run_state().error, 0);
    }
}

TEST_F(Faults, TheCheckPointPassesWhenTheArithmeticMarkedNothing) {
    reset_floating_point_state();
    check_floating_point();
    EXPECT_EQ(run_state().error, 0);
}

TEST_F(Faults, TheCheckPointRaisesWhatTheArithmeticMarked) {
    struct Case {
        const char* name;
        Extended (*operation)();
        MessageId error;
    };
    const Case cases[] = {
        {"division by zero", [] { return ext_div(ext_from_int64(1), ext_from_int64(0)); },
         division_by_zero_error},
        {"invalid operation", [] { return ext_div(ext_from_int64(0), ext_from_int64(0)); },
         overflow_error},
        {"overflow",
         [] {
             Extended big = ext_from_double(1e300);
             // Squaring doubles the exponent, so twenty rounds ask for 10 to the power 300 * 2^20,
             // about 314 million.
             for (int i = 0; i < 20; ++i)
                 big = ext_mul(big, big);
             return big;
         },
         overflow_error},
    };
    for (ArithmeticBackend backend : built_backends()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.name
                         << (backend == ArithmeticBackend::software ? " (software)" : ""));
            reset_all_records();
            run_state().stdin_redirected = true;
            select_arithmetic_backend(backend);
            // Comes after the backend is chosen and before the operation: a mark left by the case
            // before could otherwise be raised in place of this one's.
            reset_floating_point_state();
            (void)c.operation();
            EXPECT_EQ(exit_code_of(check_floating_point), 1);
            EXPECT_EQ(run_state().error, c.error);
        }
    }
}

TEST(DeviceErrors, NumberEachDeviceError) {
    struct Case {
        DeviceError error;
        MessageId id;
    };
    // Several device errors share a number: io, reader_gone and no_printer are all 57, timeout and
    // printer_stopped both 24.
    const Case cases[] = {
        {DeviceError::none, 0},
        {DeviceError::io, 57},
        {DeviceError::permission, 70},
        {DeviceError::unavailable, 68},
        {DeviceError::disk_full, 61},
        {DeviceError::timeout, 24},
        {DeviceError::reader_gone, 57},
        {DeviceError::no_printer, 57},
        {DeviceError::printer_stopped, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.error));
        EXPECT_EQ(device_error_id(c.error), c.id);
    }
}

}  // namespace
