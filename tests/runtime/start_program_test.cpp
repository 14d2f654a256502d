/*
 * Runs start_program from its first step to the exit against a system that writes down each
 * request, and compares the order of steps and of their undoing. RecordingSystem and
 * RecordingDisplay append to the shared list events; the StartUp fixture clears it, installs both
 * and fills the startup record. A test then changes the module, the memory figures, the entry
 * function or the system's answers before it calls start_program through exit_code_of. Loops call
 * fresh_start() for each case, because records, output and events carry over from one run to the
 * next.
 */
#include <string>
#include <vector>

#include "arithmetic/extended.h"
#include "console/input_values.h"
#include "console/string_space.h"
#include "runtime/break_poll.h"
#include "runtime/call_site.h"
#include "runtime/end_road.h"
#include "runtime/faults.h"
#include "runtime/hook_list.h"
#include "runtime/raise_error.h"
#include "runtime/run_state.h"
#include "runtime/start_program.h"
#include "runtime/startup_record.h"
#include "tests/support/memory_platform.h"

namespace {

// What the system was asked to do, in order; the display's release too.
std::vector<std::string> events;

// The program these tests start: one text and one number as its variables, the
// Break poll asked for, a line table of one line.
struct ProgramVariables {
    std::string text;
    double number = 0;
};
// Global, because the clearing function in the module header below captures nothing and has to
// reach it by name.
ProgramVariables variables;

constexpr LineEntry program_lines[] = {{0x0040, 1}, {0, 0}};
// The name is eight characters, padded with a blank that shows up in error reports. The 0x0001
// asks for the Break poll, the 0 after it is the frame size, and the size of the variables is
// added to the static data.
const ModuleHeader program{
    {'P', 'R', 'O', 'G', 'R', 'A', 'M', ' '}, 0x0001,       0, sizeof(ProgramVariables),
    [] { variables = ProgramVariables{}; },   program_lines};

// A system that records every call; the failure cases below set what it
// answers.
class RecordingSystem : public System {
  public:
    // Empty means that no version is reported, and the start then goes on without refusing the
    // system.
    std::optional<SystemVersion> reported_version;
    // Empty: starts what was asked.
    std::function<FloatingPoint(bool software_asked)> floating_point;
    std::optional<std::string> unusable_reason;

    std::optional<SystemVersion> version() override { return reported_version; }
    void guard_ways_out() override { events.push_back("signals guarded"); }
    void unguard_ways_out() override { events.push_back("signals unguarded"); }
    void install_early_fault_handler(FaultHandler on_fault) override {
        events.push_back("early division handler");
        early_handler = on_fault;
    }
    void remove_early_fault_handler() override {
        events.push_back("early division handler removed");
    }
    FloatingPoint start_floating_point(bool software_asked) override {
        // Recorded before the injected answer is asked for, so a start that fails still leaves its
        // attempt in the list.
        events.push_back(software_asked ? "software arithmetic" : "hardware arithmetic");
        if (floating_point)
            return floating_point(software_asked);
        return software_asked ? FloatingPoint::software : FloatingPoint::hardware;
    }
    void stop_floating_point() override { events.push_back("arithmetic stopped"); }
    void install_fault_handlers(FaultHandler on_fault) override {
        events.push_back("fault handlers");
        fault_handler = on_fault;
    }
    void remove_fault_handlers() override { events.push_back("fault handlers removed"); }
    std::optional<std::string> console_unusable() override {
        events.push_back("console checked");
        return unusable_reason;
    }
    void give_back_console() override { events.push_back("terminal given back"); }
    bool take_over_break_checking(StopHandler on_stop) override {
        events.push_back("break checking off");
        stop_handler = on_stop;
        return true;
    }
    void restore_break_checking() override { events.push_back("break checking back"); }

    // The remove calls record an event and leave these pointers alone, so a test can still compare
    // them after the run.
    FaultHandler early_handler = nullptr;
    FaultHandler fault_handler = nullptr;
    StopHandler stop_handler = nullptr;
};

RecordingSystem recording_system;

class RecordingDisplay : public MemoryDisplay {
  public:
    void release() override {
        events.push_back("display released");
        MemoryDisplay::release();
    }
};

class StartUp : public MemoryPlatform {
  protected:
    StartUp() { arrange(); }

    // Fresh records, fresh backends, and a system that records every call.
    void fresh_start() {
        // The records are emptied first, since arrange() writes the module and the entry function
        // into the startup record. A loop has to set its host flags and figures after this call,
        // or they are lost.
        reset_all_records();
        host = MemoryHost{};
        keyboard = MemoryKeyboard{};
        recording_display = RecordingDisplay{};
        arrange();
    }

    RecordingDisplay recording_display;

  private:
    void arrange() {
        events.clear();
        recording_system = RecordingSystem{};
        install_platform(&recording_display, &keyboard, &host, &recording_system);
        StartupRecord& record = startup_record();
        record.module = &program;
        // Ends through end_program(), so the undoing is recorded after this event. The functions
        // that tests put here in its place end the run themselves too, with end_program() or an
        // error.
        record.enter_program = [] {
            events.push_back("program entered");
            end_program();
        };
        // The key wait after a report reads no key.
        host.stdin_redirected = true;
    }
};

const std::vector<std::string> whole_start = {
    "signals guarded", "early division handler", "hardware arithmetic", "fault handlers",
    "console checked", "break checking off",     "program entered"};

// The console's arrangements go back with the keyboard, before the system's
// own break checking and the fault handlers: a stop key pressed while the
// terminal is handed back is still only recorded.
const std::vector<std::string> whole_undo = {
    "display released",       "terminal given back", "break checking back",
    "fault handlers removed", "arithmetic stopped",  "early division handler removed",
    "signals unguarded"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(StartUp, RunsItsStepsInOrderAndPutsEverythingBackOnTheWayOut) {
    EXPECT_EQ(exit_code_of(start_program), 0);
    EXPECT_EQ(events, joined(whole_start, whole_undo));
    EXPECT_EQ(host.stdout_bytes, "");
    EXPECT_EQ(host.stderr_bytes, "");
    EXPECT_EQ(undo_stack().count, 0u);
}

TEST_F(StartUp, HandsTheProgramClearedVariablesAndItsSettings) {
    // Filled with leftovers first, or the checks for empty values would pass even if nothing
    // cleared them.
    variables = ProgramVariables{"left over", 5};
    startup_record().enter_program = [] {
        EXPECT_EQ(variables.text, "");
        EXPECT_EQ(variables.number, 0.0);
        EXPECT_TRUE(run_state().break_checking);
        EXPECT_TRUE(run_state().saved_break_check);
        EXPECT_EQ(run_state().error, 0);
        EXPECT_TRUE(start_up_state().program_entered);
        end_program();
    };
    EXPECT_EQ(exit_code_of(start_program), 0);
}

// The system calls the frame back through these: a fault before the run
// time's handlers is fatal, one after them is its run-time error, and the
// system's stop is a recorded Break.
TEST_F(StartUp, HandsTheSystemTheRunTimesHandlers) {
    EXPECT_EQ(exit_code_of(start_program), 0);
    EXPECT_EQ(recording_system.early_handler, &early_fault);
    EXPECT_EQ(recording_system.fault_handler, &arithmetic_fault);
    EXPECT_EQ(recording_system.stop_handler, &record_stop_event);
}

TEST_F(StartUp, GivesTheStringSpaceTheRoomAboveTheStack) {
    startup_record().memory = MemoryFigures{65536, 1001};
    startup_record().enter_program = [] {
        // 65536 less 1001 of static data and 2048 of stack.
        EXPECT_EQ(start_up_state().plan.string_space, 62487u);
        EXPECT_EQ(string_space_size(), 62487u);
        end_program();
    };
    EXPECT_EQ(exit_code_of(start_program), 0);
}

TEST_F(StartUp, SetsTheRedirectionFlagsFromTheHost) {
    struct Case {
        bool stdin_redirected, stdout_redirected;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << c.stdin_redirected << c.stdout_redirected);
        fresh_start();
        // Set after fresh_start(), which replaces the host and leaves stdin_redirected true.
        host.stdin_redirected = c.stdin_redirected;
        host.stdout_redirected = c.stdout_redirected;
        EXPECT_EQ(exit_code_of(start_program), 0);
        EXPECT_EQ(run_state().stdin_redirected, c.stdin_redirected);
        EXPECT_EQ(run_state().stdout_redirected, c.stdout_redirected);
    }
}

TEST_F(StartUp, LeavesTheBreakPollOffForAModuleThatDoesNotAskForIt) {
    // Static, because the startup record holds a pointer to it. The word after the name is 0 where
    // program has 0x0001, so the poll stays off.
    static const ModuleHeader quiet{{'Q', 'U', 'I', 'E', 'T', ' ', ' ', ' '}, 0, 0, 0, nullptr, {}};
    startup_record().module = &quiet;
    startup_record().enter_program = [] {
        EXPECT_FALSE(run_state().break_checking);
        end_program();
    };
    EXPECT_EQ(exit_code_of(start_program), 0);
}

struct No87Case {
    const char* name;
    std::optional<std::string> value;  // none: not in the environment
    std::string written;
    const char* arithmetic;
};

// Being set is what counts: an empty or blank value selects the software arithmetic and writes
// nothing. Leading blanks go, the trailing one stays, and a line end follows, so "  no coprocessor
// " is written as "no coprocessor " and CR LF.
const No87Case no87_cases[] = {
    {"unset", std::nullopt, "", "hardware arithmetic"},
    {"empty", "", "", "software arithmetic"},
    {"only blanks", "   ", "", "software arithmetic"},
    {"leading blanks dropped", "  no coprocessor ", "no coprocessor \r\n", "software arithmetic"},
    {"a tab is not a blank", "\tx", "\tx\r\n", "software arithmetic"},
};

TEST_F(StartUp, No87ShowsItsValueAndSelectsTheSoftwareArithmetic) {
    for (const No87Case& c : no87_cases) {
        SCOPED_TRACE(c.name);
        fresh_start();
        if (c.value)
            host.environment_variables["NO87"] = *c.value;
        EXPECT_EQ(exit_code_of(start_program), 0);
        EXPECT_EQ(host.stdout_bytes, c.written);
        EXPECT_EQ(events.at(2), c.arithmetic);
    }
}

TEST_F(StartUp, No87SelectsTheSoftwareBackendOfTheArithmetic) {
    install_platform(&recording_display, &keyboard, &host);  // the base system's start
    host.environment_variables["NO87"] = "";
    startup_record().enter_program = [] {
        EXPECT_EQ(arithmetic_backend(), ArithmeticBackend::software);
        end_program();
    };
    EXPECT_EQ(exit_code_of(start_program), 0);
}

// The failures, driven through the figures and the injected pieces.
struct FailureCase {
    const char* name;
    // Runs between fresh_start() and start_program, as a plain function without the fixture, so it
    // works through the globals.
    void (*arrange)();
    std::string written;  // the whole of standard output, or how it begins
    // False where the report goes on after the message; then just the beginning is compared.
    bool whole;           // written is all of it
    int exit_code;
    MessageId error;                  // recorded in run_state (0 for the fatal ones)
    std::vector<std::string> events;  // the system's calls, start to exit
};

const std::string r6000 = "\r\nrun-time error R6000\r\n- stack overflow\r\n";
const std::string r6002 = "\r\nrun-time error R6002\r\n- floating point not loaded\r\n";
const std::string r6003 = "\r\nrun-time error R6003\r\n- integer divide by 0\r\n";

const FailureCase failure_cases[] = {
    {"the stack would end beyond 64 KiB",
     [] {
         // Static data of 63489 and a stack of 2048 end at 65537, one byte past 65536. Nothing but
         // the signal guard has been set up by then.
         startup_record().memory = MemoryFigures{65536, 65536 - 2048 + 1};
     },
     r6000,
     true,
     255,
     0,
     {"signals guarded", "signals unguarded"}},
    {"the floating-point support cannot start",
     [] { recording_system.floating_point = [](bool) { return FloatingPoint::failed; }; },
     r6002,
     true,
     255,
     0,
     {"signals guarded", "early division handler", "hardware arithmetic",
      "early division handler removed", "signals unguarded"}},
    {"the floating-point support cannot start, NO87 set",
     [] {
         static_cast<MemoryHost&>(*platform().host).environment_variables["NO87"] = "emulated";
         recording_system.floating_point = [](bool) { return FloatingPoint::failed; };
     },
     r6002,
     true,
     255,
     0,
     {"signals guarded", "early division handler", "software arithmetic",
      "early division handler removed", "signals unguarded"}},
    {"a division fault before the run time's handlers",
     [] {
         // The handler is called from inside the floating-point start, which therefore never
         // returns: "arithmetic stopped" is missing from the events, while the early handler is
         // still removed.
         recording_system.floating_point = [](bool) -> FloatingPoint {
             events.push_back("division fault");
             recording_system.early_handler(ArithmeticFault::division);
             return FloatingPoint::hardware;  // not reached: the handler ends the run
         };
     },
     r6003,
     true,
     255,
     0,
     {"signals guarded", "early division handler", "hardware arithmetic", "division fault",
      "early division handler removed", "signals unguarded"}},
    {"a system older than version 2",
     [] {
         // Below version 2 the run ends silently with exit code 0, before the early division
         // handler is installed.
         recording_system.reported_version = SystemVersion{1, 99};
     },
     "",
     true,
     0,
     0,
     {"signals guarded", "signals unguarded"}},
    {"a system older than version 2.10",
     [] {
         // The minor number is compared as a number, so {2, 9} lies below 2.10. This refusal comes
         // after the arithmetic has started, which must be stopped again.
         recording_system.reported_version = SystemVersion{2, 9};
     },
     "\r\nRequires DOS 2.10 or later\r\n",
     true,
     1,
     0x9800,
     {"signals guarded", "early division handler", "hardware arithmetic", "arithmetic stopped",
      "early division handler removed", "signals unguarded"}},
    {"the console cannot be used",
     [] {
         // After a failed console check neither the display nor the terminal is given back. The
         // next case passes the check, and there both are.
         recording_system.unusable_reason =
             "the terminal has 60 columns and 20 rows; 80 and 25 are needed";
     },
     "\r\nError during run-time initialization\r\n",
     true,
     1,
     0x9801,
     {"signals guarded", "early division handler", "hardware arithmetic", "fault handlers",
      "console checked", "fault handlers removed", "arithmetic stopped",
      "early division handler removed", "signals unguarded"}},
    {"no room above the stack",
     [] {
         // 3047 bytes hold 1000 of static data and 2047 of the 2048 for the stack, one too few.
         // The console has passed its check, so display and terminal go back, but break checking
         // was not yet taken over.
         startup_record().memory = MemoryFigures{1000 + 2048 - 1, 1000};
     },
     "\r\nOut of memory\r\n",
     true,
     1,
     0x9802,
     {"signals guarded", "early division handler", "hardware arithmetic", "fault handlers",
      "console checked", "display released", "terminal given back", "fault handlers removed",
      "arithmetic stopped", "early division handler removed", "signals unguarded"}},
    {"a string space too small to set up",
     [] {
         // Leaves 255 bytes of string space, one less than the 256 that the limits test starts
         // with. The failure comes later than the one above: break checking is already taken over,
         // so the whole undo runs.
         startup_record().memory = MemoryFigures{1000 + 2048 + 255, 1000};
     },
     "\r\nOut of memory", false, 1, out_of_memory_error,
     joined({"signals guarded", "early division handler", "hardware arithmetic", "fault handlers",
             "console checked", "break checking off"},
            whole_undo)},
    {"a frame larger than the stack holds",
     [] {
         // The largest frame that starts is 2048 - 129 - 10 = 1909, so 1910 is one too many.
         // Static, as the startup record points to it.
         static const ModuleHeader large{
             {'L', 'A', 'R', 'G', 'E', ' ', ' ', ' '}, 1, 1910, 0, nullptr, {}};
         startup_record().module = &large;
     },
     "\r\nOut of stack space", false, 1, 0x9007,
     joined({"signals guarded", "early division handler", "hardware arithmetic", "fault handlers",
             "console checked", "break checking off"},
            whole_undo)},
};

TEST_F(StartUp, EachFailureWritesItsMessageAndPutsBackOnlyWhatWasChanged) {
    for (const FailureCase& c : failure_cases) {
        SCOPED_TRACE(c.name);
        fresh_start();
        c.arrange();
        EXPECT_EQ(exit_code_of(start_program), c.exit_code);
        EXPECT_EQ(run_state().error, c.error);
        if (c.whole)
            EXPECT_EQ(host.stdout_bytes, c.written);
        else
            EXPECT_EQ(host.stdout_bytes.substr(0, c.written.size()), c.written);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(undo_stack().count, 0u);
    }
}

TEST_F(StartUp, AnErrorReleasesTheTextsTheFailingStepHolds) {
    host.stdin_bytes = "held text\r";
    startup_record().enter_program = [] {
        static constexpr std::uint8_t one_text[] = {0x02, 0x00, 0x00, 0x03};
        input_values("", InputDescriptor{one_text});
        // The nine characters of "held text"; the carriage return that ends the line is not
        // counted.
        EXPECT_EQ(string_space_in_use(), 9u);
        // Ends the run from here without returning, while the text is still held; the way out must
        // release it.
        raise_error(device_io_error);
    };
    EXPECT_EQ(exit_code_of(start_program), 1);
    EXPECT_EQ(string_space_in_use(), 0u);
}

TEST_F(StartUp, TheInstalledModuleNamesTheReportAndSizesTheStaticData) {
    host.stdout_redirected = true;
    startup_record().enter_program = [] {
        EXPECT_EQ(start_up_state().plan.stack_top,
                  default_memory_figures(program).static_data_size + 2048);
        EXPECT_EQ(default_memory_figures(program).static_data_size,
                  default_memory_figures(ModuleHeader{}).static_data_size +
                      sizeof(ProgramVariables));
        set_call_site({0x1234, 0x0041});
        raise_error(device_io_error);
    };
    EXPECT_EQ(exit_code_of(start_program), 1);
    EXPECT_EQ(host.stdout_bytes,
              "\r\nDevice I/O error in line 1 of module PROGRAM  at address 1234:0041\r\n");
}

TEST_F(StartUp, WithNoProgramInstalledRunsAnEmptyOneThatEndsAtOnce) {
    // Takes out what arrange() put in. Without a module nothing asks for the Break poll, so it
    // stays off.
    startup_record().module = nullptr;
    startup_record().enter_program = nullptr;
    EXPECT_EQ(exit_code_of(start_program), 0);
    EXPECT_FALSE(run_state().break_checking);
    EXPECT_EQ(host.stdout_bytes, "");
}

TEST_F(StartUp, AnUnusableConsoleGivesItsReasonOnOneLineOfStandardError) {
    recording_system.unusable_reason =
        "the terminal has 60 columns and 20 rows; 80 and 25 are needed";
    EXPECT_EQ(exit_code_of(start_program), 1);
    EXPECT_EQ(host.stderr_bytes, "the terminal has 60 columns and 20 rows; 80 and 25 are needed\n");
}

TEST_F(StartUp, TheLimitsOfThePlanStillStart) {
    // These are the last values that still start: 256 bytes of string space where 255 fail, and a
    // frame of 1909 where 1910 fails. In the first case 63232 bytes of static data, 2048 of stack
    // and 256 of strings fill 65536 exactly.
    struct Case {
        const char* name;
        MemoryFigures figures;
        std::uint16_t frame_size;
    };
    // clang-format off
    const Case cases[] = {
        {"the smallest string space just below 64 KiB",
         {65536, 65536 - 2048 - 256}, 0},
        {"the smallest string space", {1000 + 2048 + 256, 1000}, 0},
        {"the largest frame", {65536, 1000}, 2048 - 129 - 10},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_start();
        // Static, since the startup record keeps a pointer to it. It is copied from program in
        // each round, so that only the frame size differs.
        static ModuleHeader module{};
        module = program;
        module.frame_size = c.frame_size;
        startup_record().module = &module;
        startup_record().memory = c.figures;
        EXPECT_EQ(exit_code_of(start_program), 0);
        EXPECT_EQ(events, joined(whole_start, whole_undo));
    }
}

}  // namespace
