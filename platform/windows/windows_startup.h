// What start-up installs on Windows, each with its put-back:
// - the guard: a console control handler (Ctrl-C is only a key, Ctrl-Break
//   becomes the PC's Break, closing the window or ending the session gives
//   the console back before the system ends the process, as a hang-up does
//   on a terminal) and a last-chance exception filter that gives the console
//   back before a crash ends the process;
// - the x87 unit's control word as the arithmetic needs it (extended
//   precision, rounding to nearest, every exception masked), whatever the C
//   run-time left there, and the one found put back at the end;
// - vectored exception handlers: a division fault before the run time's
//   handlers is fatal, and afterwards the division fault, the overflow trap
//   and the floating-point exceptions become their run-time errors.
// The console's own Break checking is its processed input, which the
// keyboard takes off with the rest of its modes.
#pragma once

#include "platform/windows/windows_console.h"
#include "platform/windows/windows_keyboard.h"
#include "runtime/startup_system.h"

StartupSystem windows_startup_system(WindowsConsole& console, ConsoleKeyEvents& keys);

// The control word start-up sets (and the arithmetic checks for).
inline constexpr unsigned short x87_control_word = 0x037F;
