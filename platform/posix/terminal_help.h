// What the terminal edition's --help says of its own keys and environment.
#pragma once

#include "platform/command_line.h"

extern const EditionHelp terminal_help;
