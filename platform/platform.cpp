/*
 * Keeps one shared set of backends, replaced whole by each install.
 */
#include "platform/platform.h"

namespace {
System no_system;
// Until the first install, only the system pointer is non-null.
Platform installed{nullptr, nullptr, nullptr, &no_system};
}  // namespace

Platform& platform() { return installed; }

void install_platform(Display* display, Keyboard* keyboard, Host* host, System* system) {
    installed = Platform{display, keyboard, host, system != nullptr ? system : &no_system};
}
