// The backends the program runs on: installed once by an edition's entry
// (main.cpp: the POSIX terminal; web_main.cpp: the browser) or by a test
// fixture (memory), read by the console and run time.
#pragma once

#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/system.h"

struct Platform {
    Display* display = nullptr;
    Keyboard* keyboard = nullptr;
    Host* host = nullptr;
    System* system = nullptr;  // never null once installed: the base System where none is given
};

Platform& platform();
// A null system installs the base System, which changes nothing.
void install_platform(Display* display, Keyboard* keyboard, Host* host, System* system = nullptr);
