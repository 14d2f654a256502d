/*
 * Holds the process-wide backend pointers; installing replaces all three, without taking
 * ownership.
 */
#include "platform/platform.h"

namespace {
Platform installed;
}

Platform& platform() { return installed; }

void install_platform(Display* display, Keyboard* keyboard, Host* host) {
    installed = Platform{display, keyboard, host};
}
