// Placeholders until the run-time frame lands.
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/end_road.h"
#include "runtime/fatal_error.h"
#include "runtime/module_header.h"
#include "runtime/raise_error.h"

namespace {
CallSite site;
}

[[noreturn]] void report_error() { take_end_road(); }
void poll_break() {}
[[noreturn]] void stop_on_break() {
    run_state().error = break_message;
    take_end_road();
}
void record_stop_event() {}
void wait_any_key() {}
[[noreturn]] void fatal_error(int) { take_fatal_end_road(); }
void set_call_site(CallSite s) { site = s; }
CallSite current_call_site() { return site; }
