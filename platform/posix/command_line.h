// The program's answer to its command line, given before anything touches the
// terminal or standard input: the calculator itself takes no arguments.
#pragma once

#include <span>
#include <string>

struct CommandLineAnswer {
    bool run = true;    // no argument: the calculator runs
    int exit_code = 0;  // when it does not run
    std::string out;    // for standard output
    std::string err;    // for standard error
};

// `arguments` are the ones after the program's name.
CommandLineAnswer answer_command_line(std::span<const char* const> arguments);

// Writes the answer's texts; the exit code, 1 when standard output does not
// take its text.
int deliver(const CommandLineAnswer& answer);
