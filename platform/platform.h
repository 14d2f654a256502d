// The backends the program runs on: installed once by main.cpp (the POSIX
// terminal) or by a test fixture (memory), read by the console and run time.
#pragma once

#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"

struct Platform {
    Display* display = nullptr;
    Keyboard* keyboard = nullptr;
    Host* host = nullptr;
};

Platform& platform();
void install_platform(Display* display, Keyboard* keyboard, Host* host);
