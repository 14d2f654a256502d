#include "runtime/faults.h"

#include "arithmetic/extended.h"
#include "runtime/device_errors.h"
#include "runtime/startup_system.h"
#include "tests/support/both_backends.h"
#include "tests/support/memory_platform.h"

#include <cerrno>

namespace {

TEST(FloatingPointException, MapsEachCodeOfTheTable) {
    const MessageId expected[] = {6, 5, 11, 6, 6, 5, 5, 5, 6, 5, 5};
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
    Faults() { run_state().stdin_redirected = true; }
};

TEST_F(Faults, BecomeTheirRunTimeErrors) {
    struct Case {
        const char* name;
        void (*fault)();
        bool program_entered;
        MessageId error;
    };
    const Case cases[] = {
        {"division fault", [] { division_fault(); }, true, division_by_zero_error},
        {"overflow trap in the calculator", [] { overflow_trap(); }, true, overflow_error},
        {"overflow trap during start-up", [] { overflow_trap(); }, false, illegal_function_call},
        {"invalid operation", [] { raise_floating_point_exception(0x81); }, true, overflow_error},
        {"division by zero", [] { raise_floating_point_exception(0x83); }, true,
         division_by_zero_error},
        {"overflow", [] { raise_floating_point_exception(0x84); }, true, overflow_error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_all_records();
        run_state().stdin_redirected = true;
        start_up_state().program_entered = c.program_entered;
        EXPECT_EQ(exit_code_of(c.fault), 1);
        EXPECT_EQ(run_state().error, c.error);
    }
}

TEST_F(Faults, AnEarlyDivisionFaultIsFatal) {
    EXPECT_EQ(exit_code_of(early_division_fault), 255);
    EXPECT_EQ(run_state().error, 0);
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
            reset_floating_point_state();
            (void)c.operation();
            EXPECT_EQ(exit_code_of(check_floating_point), 1);
            EXPECT_EQ(run_state().error, c.error);
        }
    }
}

TEST(DeviceErrors, MapsErrnoToTheirErrors) {
    struct Case {
        int error;
        MessageId id;
    };
    const Case cases[] = {{EACCES, 70}, {EPERM, 70},  {EROFS, 70}, {ENXIO, 68},  {ENODEV, 68},
                          {ENOSPC, 61}, {EDQUOT, 61}, {EFBIG, 61}, {EAGAIN, 24}, {ETIMEDOUT, 24},
                          {EIO, 57},    {EISDIR, 57}, {EBADF, 57}, {0, 57}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(device_error_for_errno(c.error), c.id);
    }
}

}  // namespace
