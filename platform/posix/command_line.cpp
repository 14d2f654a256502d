/*
 * Answers the command line in two steps. answer_command_line() only decides: it builds the texts
 * and exit code without any output, so the decision can be checked on its own. deliver() then
 * writes those texts and returns the exit code. With no argument the answer keeps its defaults,
 * which tell the caller to run the calculator.
 */
#include "platform/posix/command_line.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/posix/posix_host.h"

#ifndef TORVANEX_VERSION
#error "TORVANEX_VERSION comes from the build: the project's version"
#endif

namespace {

// Key and variable names stand first on their line, two blanks or more before
// what they do: the test that holds them against the manual page reads them so.
constexpr const char* help_text =
    "Usage: torvanex [--help | --version]\n"
    "\n"
    "A full-screen cube-root calculator for text terminals. It shows a title\n"
    "screen, a calculation screen that asks for a value and prints its cube\n"
    "root to 16 digits, and a closing screen, on an 80x25 colour text display.\n"
    "With standard input or output redirected it runs as a filter: it reads\n"
    "its three answers from standard input and writes a plain transcript.\n"
    "\n"
    "Keys:\n"
    "  Enter                     accept the typed line\n"
    "  Left, Ctrl-]              one character to the left\n"
    "  Right, Ctrl-\\             one character to the right\n"
    "  Ctrl-Left, Ctrl-B         one word to the left\n"
    "  Ctrl-Right, Ctrl-F        one word to the right\n"
    "  Home, Ctrl-K              to the start of the line\n"
    "  End, Ctrl-N               to the end of the line\n"
    "  Insert, Ctrl-R            switch between overwrite and insert\n"
    "  Tab                       blanks up to the next tab stop\n"
    "  Backspace                 delete the character before the cursor\n"
    "  Delete                    delete the character at the cursor\n"
    "  Ctrl-End, Ctrl-E          delete to the end of the line\n"
    "  Esc, Ctrl-U               delete the whole line\n"
    "  Ctrl-T                    show or hide the key labels on the last row\n"
    "  Ctrl-C                    stop the program (Break)\n"
    "  Ctrl-S                    pause; any other key goes on\n"
    "  Alt-P                     switch the printer echo on and off\n"
    "\n"
    "Environment:\n"
    "  TORVANEX_PRINTER=FILE     the printer echo appends to FILE\n"
    "  NO87=TEXT                 portable arithmetic instead of the x87 unit\n"
    "                            (same results); TEXT is written first\n"
    "  TERM, COLORTERM           the terminal's type; COLORTERM=truecolor or 24bit\n"
    "                            for 24-bit colours\n"
    "  LANG, LC_ALL, LC_CTYPE    a UTF-8 locale gets UTF-8 characters\n"
    "\n"
    "Exit status:\n"
    "  0    a normal end, or a Break\n"
    "  1    a run-time error or a start-up failure\n"
    "  2    a wrong argument\n"
    "  255  a fatal error\n"
    "\n"
    "See torvanex(1) for more.\n";

// Ends every refusal, so a wrong call shows the accepted forms on the same line as the reason.
constexpr const char* usage_line = "usage: torvanex [--help | --version]";

// The argument as the user typed it, with no byte that a terminal would obey.
std::string printable(std::string_view argument) {
    std::string shown;
    // Reading bytes as unsigned keeps those from 0x80 up positive, so 0xE9 becomes \xE9 rather
    // than a sign-extended number with more digits.
    for (unsigned char byte : argument) {
        if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
        } else {
            // Room for the backslash, the x, two hex digits and the terminating zero.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

// Refusals go to standard error with exit code 2, the status the help text gives for a wrong
// argument; standard output stays empty.
CommandLineAnswer refuse(const std::string& reason) {
    return {false, 2, {}, "torvanex: " + reason + "; " + usage_line + "\n"};
}

}  // namespace

CommandLineAnswer answer_command_line(std::span<const char* const> arguments) {
    if (arguments.empty())
        return {};
    // The count is checked before the content, so even "--help --version" is refused.
    if (arguments.size() > 1)
        return refuse("too many arguments");
    // Only the exact spellings match: "--hel" or an empty argument falls through to the refusal at
    // the end.
    const std::string_view argument = arguments[0];
    if (argument == "--help")
        return {false, 0, help_text, {}};
    // Starting from a std::string makes + join text; two character pointers could not be added.
    if (argument == "--version")
        return {false, 0, std::string("torvanex ") + TORVANEX_VERSION + "\n", {}};
    // The argument is echoed through printable(), so an escape byte in it appears as \x1B instead
    // of reaching the terminal.
    return refuse("unknown argument \"" + printable(argument) + "\"");
}

int deliver(const CommandLineAnswer& answer) {
    // A result other than 0 is treated as an errno value. Failure here overrides the answer's own
    // exit code with 1, so a caller that redirects --help to a full disk sees it.
    if (const int error = write_fully(STDOUT_FILENO, answer.out)) {
        const std::string reason = std::strerror(error);
        write_fully(STDERR_FILENO, "torvanex: cannot write to standard output: " + reason + "\n");
        return 1;
    }
    // The result is ignored: if standard error cannot be written there is nowhere left to report
    // it, and the exit code still tells the outcome.
    write_fully(STDERR_FILENO, answer.err);
    return answer.exit_code;
}
