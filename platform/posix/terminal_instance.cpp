/*
 * Holds the process-wide terminal pointer, null until set and never deleted here.
 */
#include "platform/posix/terminal.h"

namespace {
PosixTerminal* instance = nullptr;
}

PosixTerminal* posix_terminal() { return instance; }
void set_posix_terminal(PosixTerminal* terminal) { instance = terminal; }
