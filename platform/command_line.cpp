#include "platform/command_line.h"

#include <cstdio>

#ifndef TORVANEX_VERSION
#error "TORVANEX_VERSION comes from the build: the project's version"
#endif

namespace {

constexpr std::string_view usage_line = "usage: torvanex [-h | --help | --version]";

// The help's sections around the edition's own. Key and variable names stand
// first on their line, two blanks or more before what they do: the test that
// holds them against the manual page reads them so.
constexpr std::string_view help_head =
    "Usage: torvanex [-h | --help | --version]\n"
    "\n"
    "A full-screen cube-root calculator for text terminals. It shows a title\n"
    "screen, a calculation screen that asks for a value and prints its cube\n"
    "root to 16 digits, and a closing screen, on an 80x25 colour text display.\n"
    "With standard input or output redirected it runs as a filter: it reads\n"
    "its three answers from standard input and writes a plain transcript.\n"
    "\n"
    "Keys:\n";
constexpr std::string_view help_tail = "\n"
                                       "Exit status:\n"
                                       "  0    a normal end, or a Break\n"
                                       "  1    a run-time error or a start-up failure\n"
                                       "  2    a wrong argument\n"
                                       "  255  a fatal error\n"
                                       "\n"
                                       "See torvanex(1) for more.\n";

CommandLineAnswer help(const EditionHelp& edition) {
    std::string text(help_head);
    text += edition.keys;
    text += "\nEnvironment:\n";
    text += edition.environment;
    text += help_tail;
    return {false, 0, text, {}};
}

CommandLineAnswer version(const EditionHelp&) {
    return {false, 0, std::string("torvanex ") + TORVANEX_VERSION + "\n", {}};
}

// Each option the program knows, and its answer.
struct Option {
    std::string_view name;
    CommandLineAnswer (*answer)(const EditionHelp&);
};
constexpr Option options[] = {
    {"-h", help},
    {"--help", help},
    {"--version", version},
};

// The argument as the user typed it, with no byte that a terminal would obey.
std::string printable(std::string_view argument) {
    std::string shown;
    for (unsigned char byte : argument) {
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

CommandLineAnswer refuse(const std::string& reason) {
    return {false, 2, {}, "torvanex: " + reason + "; " + std::string(usage_line) + "\n"};
}

}  // namespace

CommandLineAnswer answer_command_line(std::span<const char* const> arguments,
                                      const EditionHelp& edition) {
    // At most one option, then "--" may end the options, as for any command;
    // the calculator takes no other argument, so whatever follows is wrong.
    std::size_t next = 0;
    const Option* chosen = nullptr;
    if (next < arguments.size() && std::string_view(arguments[next]) != "--") {
        const std::string_view argument = arguments[next++];
        for (const Option& option : options)
            if (argument == option.name)
                chosen = &option;
        if (chosen == nullptr)
            return refuse("unknown argument \"" + printable(argument) + "\"");
    }
    if (next < arguments.size() && std::string_view(arguments[next]) == "--")
        ++next;
    if (next < arguments.size())
        return refuse(chosen != nullptr
                          ? "too many arguments"
                          : "unknown argument \"" + printable(arguments[next]) + "\"");
    return chosen != nullptr ? chosen->answer(edition) : CommandLineAnswer{};
}

int deliver(const CommandLineAnswer& answer, Host& host) {
    if (!answer.out.empty()) {
        const DeviceFailure failure = host.write_stdout(answer.out);
        if (failure.failed()) {
            host.write_stderr(
                "torvanex: cannot write to standard output: " + std::string(failure.reason) + "\n");
            return 1;
        }
    }
    host.write_stderr(answer.err);
    return answer.exit_code;
}
