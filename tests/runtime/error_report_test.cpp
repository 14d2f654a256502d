/*
 * Checks the text an error leaves on redirected standard output, from the line lookup up to the
 * process exit code. write_error_report is called directly to pin the wording for each class of
 * error, and find_line is tested alone on a made-up table. The raise_error tests then follow the
 * whole sequence: an interceptor takes the error first, otherwise the error list runs, the report
 * is written and the program ends. The call site has to be set before raising, since raise_error
 * receives only the error id.
 */
#include "runtime/error_report.h"

#include <string>

#include "arithmetic/extended.h"
#include "calculator/main_sequence.h"
#include "runtime/fatal_error.h"
#include "runtime/hook_list.h"
#include "runtime/raise_error.h"
#include "tests/support/memory_platform.h"

namespace {

// Standard output redirected: the report's bytes are exactly what lands in it.
class ErrorReport : public MemoryPlatform {
  protected:
    // The redirection is recorded twice, in the host and in the run state, and the fixture sets
    // both so that the two agree.
    ErrorReport() {
        host.stdout_redirected = true;
        run_state().stdout_redirected = true;
    }
};

constexpr std::uint16_t segment = calculator_code_segment;

// The calculator's call sites: step 9 waits for Enter on the title screen,
// step 14 reads the value; line 1 begins with step 10.
CallSite title_prompt() { return {segment, static_cast<std::uint16_t>(step_code_offset(9) + 7)}; }
CallSite value_prompt() { return {segment, static_cast<std::uint16_t>(step_code_offset(14) + 7)}; }

std::string hex4(std::uint16_t value) {
    // Four digits and the terminating zero; a 16-bit value never needs more, as 0xFFFF gives
    // "FFFF".
    char text[5];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string address(CallSite site) { return hex4(site.segment) + ":" + hex4(site.offset); }

}  // namespace

TEST_F(ErrorReport, WritesEachClassAsItsLocationRuleSays) {
    // Numbered errors and 0x9007 carry line, module and address. 0x9400 is itself the "No line
    // number in " text, so the module follows directly without a line part. 0x9801 and 0x9A02
    // stand alone with no location, although a call site is passed for them too.
    struct Case {
        MessageId error;
        CallSite site;
        std::string written;
    };
    // clang-format off
    const Case cases[] = {
        {62, value_prompt(),
         "\r\nInput past end of file in line 1 of module TORVANEX at address " +
             address(value_prompt()) + "\r\n"},
        // The lookup fails on the title screen: the pieces follow each other.
        {62, title_prompt(),
         "\r\nInput past end of file in line No line number in module TORVANEX at address " +
             address(title_prompt()) + "\r\n"},
        {8, value_prompt(),
         "\r\nUnprintable error in line 1 of module TORVANEX at address " +
             address(value_prompt()) + "\r\n"},
        {57, {0x0000, 0xFFFF}, "\r\nDevice I/O error in line 1 of module TORVANEX at address 0000:FFFF\r\n"},
        {0x9007, value_prompt(),
         "\r\nOut of stack space in line 1 of module TORVANEX at address " + address(value_prompt()) +
             "\r\n"},
        {0x9400, value_prompt(),
         "\r\nNo line number in module TORVANEX at address " + address(value_prompt()) + "\r\n"},
        {0x9801, value_prompt(), "\r\nError during run-time initialization\r\n"},
        {0x9A02, value_prompt(), "\r\nR6002\r\n- floating point not loaded\r\n\r\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.error);
        // Output accumulates in the host, so it is emptied before each case is compared as a
        // whole.
        host.stdout_bytes.clear();
        write_error_report(c.error, calculator_module(), c.site);
        EXPECT_EQ(host.stdout_bytes, c.written);
    }
}

TEST_F(ErrorReport, ShowsTheNameAsItsEightCharactersAndSkipsLineWithoutATable) {
    // The name is a fixed field of eight characters without a terminator. "CUBE" therefore prints
    // with its four blanks, and the separating blank makes five before "at".
    const ModuleHeader untrimmed{{'C', 'U', 'B', 'E', ' ', ' ', ' ', ' '}, 1, 0, 0, nullptr, {}};
    write_error_report(11, untrimmed, {0x1234, 0xABCD});
    EXPECT_EQ(host.stdout_bytes,
              "\r\nDivision by zero in module CUBE     at address 1234:ABCD\r\n");
}

TEST(FindLine, TakesTheLastEntryBeginningStrictlyBelowTheOffset) {
    const LineEntry table[] = {{0x100, 10}, {0x200, 20}, {0x200, 25},
                               {0x180, 15}, {0, 0},      {0x050, 99}};
    struct Case {
        std::uint16_t offset;
        std::optional<std::uint16_t> line;
    };
    // clang-format off
    const Case cases[] = {
        {0x0FF, std::nullopt}, {0x100, std::nullopt},  // strictly below
        {0x101, 10},           {0x180, 10},           {0x181, 15},
        {0x201, 25},           // two entries at one offset: the higher line
        {0xFFFF, 25},          // the entry behind the zero offset is not part of the table
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(find_line(table, c.offset), c.line);
    }
    EXPECT_EQ(find_line({}, 0x100), std::nullopt);
}

TEST_F(ErrorReport, RaiseErrorReportsTheCallSiteInPlaceAndEndsWithExitCode1) {
    install_calculator();
    set_call_site(value_prompt());
    EXPECT_EQ(exit_code_of([] { raise_error(input_past_end_error); }), 1);
    EXPECT_EQ(run_state().error, input_past_end_error);
    EXPECT_EQ(host.stdout_bytes,
              "\r\nInput past end of file in line 1 of module TORVANEX at address " +
                  address(value_prompt()) + "\r\n");
}

namespace {
// The hook takes no arguments and cannot capture, so it reaches the test's output through this
// pointer, which each test using the hook sets before raising.
std::string* report_seen_by_error_list = nullptr;
void note_report_so_far() {
    *report_seen_by_error_list = "ran before: [" + *report_seen_by_error_list + "]";
}
}  // namespace

TEST_F(ErrorReport, RaiseErrorRunsTheErrorListBeforeTheReport) {
    report_seen_by_error_list = &host.stdout_bytes;
    hook_lists().error.add(note_report_so_far);
    set_call_site(value_prompt());
    EXPECT_EQ(exit_code_of([] { raise_error(device_io_error); }), 1);
    // The first 16 characters are the hook's 14 plus the CR LF that opens the report. The empty
    // brackets prove that nothing had been written when the hook ran.
    EXPECT_EQ(host.stdout_bytes.substr(0, 16), "ran before: []\r\n");
}

TEST_F(ErrorReport, RaiseErrorHandsTheErrorToTheInterceptorAndDoesNothingElse) {
    report_seen_by_error_list = &host.stdout_bytes;
    hook_lists().error.add(note_report_so_far);
    run_state().interceptor = true;
    try {
        raise_error(overflow_error);
        ADD_FAILURE() << "raise_error returned";
    } catch (const InterceptedError& intercepted) {
        EXPECT_EQ(intercepted.id, overflow_error);
    }
    // The hook would have left its "ran before" text, so empty output shows that neither the error
    // list nor the report ran. The error is not recorded either.
    EXPECT_EQ(run_state().error, 0);
    EXPECT_EQ(host.stdout_bytes, "");
}

TEST_F(ErrorReport, RaiseErrorClearsTheFloatingPointState) {
    // An overflow left behind by the failing step.
    Extended huge = ext_from_double(1e308);
    // Each squaring doubles the exponent, 1e308 to 1e616 to 1e1232, so 64 rounds leave the range
    // long before the end and mark an overflow.
    for (int i = 0; i < 64; ++i)
        huge = ext_mul(huge, huge);
    EXPECT_EQ(exit_code_of([] { raise_error(device_io_error); }), 1);
    EXPECT_EQ(take_arithmetic_exception(), 0);
}

TEST_F(ErrorReport, FatalErrorWritesItsTwoTextsAndEndsWith255) {
    EXPECT_EQ(exit_code_of([] { fatal_error(3); }), 255);
    EXPECT_EQ(host.stdout_bytes, "\r\nrun-time error R6003\r\n- integer divide by 0\r\n");
    EXPECT_EQ(run_state().error, 0) << "a fatal error is never recorded";
}
