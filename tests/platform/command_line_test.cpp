/*
 * Checks how arguments become an answer and how that answer reaches the user. answer_command_line
 * turns a list of arguments and an edition's help text into a CommandLineAnswer: whether to run,
 * the exit code, and the text for standard output and standard error. deliver then writes it
 * through a host and returns the exit status. The first two tests look at the answer alone; the
 * last one delivers it to a MemoryHost, which keeps the bytes or fails as told.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/memory/memory_host.h"

namespace {

// Both strings end in a newline of their own; the help test expects a blank line after that, which
// the edition does not supply.
const EditionHelp edition{"  F1                        does one thing\n",
                          "  SOME_VARIABLE=TEXT        does another\n"};

CommandLineAnswer answer(std::vector<const char*> arguments) {
    return answer_command_line(arguments, edition);
}

TEST(CommandLine, AnswersEachArgumentTheSameInEveryEdition) {
    // The list leaves out the program's name, so an empty one is a plain start: run is true and
    // the exit code 0. A refusal has run false, exit code 2 and its one line on standard error
    // only.
    struct Case {
        std::vector<const char*> arguments;
        bool run;
        int exit_code;
        std::string out, err;
    };
    const std::string usage = "; usage: torvanex [-h | --help | --version]\n";
    const std::string version = "torvanex " TORVANEX_VERSION "\n";
    const Case cases[] = {
        {{}, true, 0, "", ""},
        {{"--version"}, false, 0, version, ""},
        {{"-x"}, false, 2, "", "torvanex: unknown argument \"-x\"" + usage},
        {{"--help", "--version"}, false, 2, "", "torvanex: too many arguments" + usage},
        // "--" ends the options; what follows it is still no argument the
        // calculator takes, an option's name included.
        {{"--"}, true, 0, "", ""},
        {{"--version", "--"}, false, 0, version, ""},
        {{"--", "27"}, false, 2, "", "torvanex: unknown argument \"27\"" + usage},
        {{"--", "--version"}, false, 2, "", "torvanex: unknown argument \"--version\"" + usage},
        {{"--", "--"}, false, 2, "", "torvanex: unknown argument \"--\"" + usage},
        {{"--version", "--", "x"}, false, 2, "", "torvanex: too many arguments" + usage},
        {{"-hx"}, false, 2, "", "torvanex: unknown argument \"-hx\"" + usage},
        {{"\x1b[2J\xff"}, false, 2, "", "torvanex: unknown argument \"\\x1B[2J\\xFF\"" + usage},
        {{""}, false, 2, "", "torvanex: unknown argument \"\"" + usage},
    };
    for (const Case& c : cases) {
        // An empty list has no element 0 to name the row with.
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
        const CommandLineAnswer a = answer(c.arguments);
        EXPECT_EQ(a.run, c.run);
        EXPECT_EQ(a.exit_code, c.exit_code);
        EXPECT_EQ(a.out, c.out);
        EXPECT_EQ(a.err, c.err);
    }
}

// The edition's own keys and environment stand in their sections, between
// what every edition says.
TEST(CommandLine, TheHelpHoldsTheEditionsKeysAndEnvironmentInTheirSections) {
    const CommandLineAnswer help = answer({"--help"});
    EXPECT_FALSE(help.run);
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: torvanex [-h | --help | --version]\n\n"));
    // -h is --help, as users expect, with "--" after it or not.
    for (const std::vector<const char*>& same : {std::vector<const char*>{"-h"}, {"-h", "--"}}) {
        const CommandLineAnswer h = answer(same);
        EXPECT_EQ(h.exit_code, 0);
        EXPECT_EQ(h.out, help.out);
        EXPECT_EQ(h.err, "");
    }
    EXPECT_NE(help.out.find("\nKeys:\n  F1                        does one thing\n\n"
                            "Environment:\n  SOME_VARIABLE=TEXT        does another\n\n"
                            "Exit status:\n"),
              std::string::npos)
        << help.out;
    EXPECT_TRUE(help.out.ends_with("See torvanex(1) for more.\n"));
}

TEST(CommandLine, DeliversThroughTheHostAndSaysWhenStandardOutputFails) {
    MemoryHost host;
    EXPECT_EQ(deliver(answer({"--version"}), host), 0);
    EXPECT_EQ(host.stdout_bytes, "torvanex " TORVANEX_VERSION "\n");
    // The same host as before: standard error must hold this line alone, so the version answer
    // wrote nothing there.
    EXPECT_EQ(deliver(answer({"-x"}), host), 2);
    EXPECT_EQ(host.stderr_bytes,
              "torvanex: unknown argument \"-x\"; usage: torvanex [-h | --help | "
              "--version]\n");

    // The help answer itself carries exit code 0; the failed write turns it into 1, and the host's
    // own message ends the line on standard error.
    MemoryHost failing;
    failing.stdout_failure = {DeviceError::disk_full, "No space left on device"};
    EXPECT_EQ(deliver(answer({"--help"}), failing), 1);
    EXPECT_EQ(failing.stderr_bytes,
              "torvanex: cannot write to standard output: No space left on device\n");
    // A refusal has nothing for standard output: it is not tried.
    MemoryHost refused;
    // The status stays 2: with nothing to write, the broken standard output cannot turn it into 1.
    refused.stdout_failure = {DeviceError::io, "Bad file descriptor"};
    EXPECT_EQ(deliver(answer({"-x"}), refused), 2);
}

}  // namespace
