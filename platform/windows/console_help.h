// What the Windows edition's --help says of its own: the PC's keys as the
// console gives them, and its environment.
#pragma once

#include "platform/command_line.h"

extern const EditionHelp console_help;
