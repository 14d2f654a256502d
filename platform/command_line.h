// The program's answer to its command line, the same in every edition, given
// before anything touches the console or standard input: the calculator
// itself takes no arguments.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

struct CommandLineAnswer {
    bool run = true;    // no argument: the calculator runs
    int exit_code = 0;  // when it does not run
    std::string out;    // for standard output
    std::string err;    // for standard error
};

// What an edition's --help says of its own: its keys and its environment,
// each a block of lines of the form "  NAME   what it does\n" (a name first
// on its line, two blanks or more before what it does).
struct EditionHelp {
    std::string_view keys;
    std::string_view environment;
};

// `arguments` are the ones after the program's name.
CommandLineAnswer answer_command_line(std::span<const char* const> arguments,
                                      const EditionHelp& help);

// Writes the answer's texts through the host; the exit code, 1 when
// standard output does not take its text.
int deliver(const CommandLineAnswer& answer, Host& host);
