// Placeholders until the run-time frame lands.
#include "platform/platform.h"
#include "runtime/break_poll.h"
#include "runtime/end_road.h"
#include "runtime/module_header.h"
#include "runtime/raise_error.h"
#include "runtime/start_program.h"

namespace {
CallSite site;
}

[[noreturn]] void end_program() { platform().host->exit_process(0); }
[[noreturn]] void take_end_road() {
    platform().host->exit_process(run_state().error == 0 || run_state().error == break_message ? 0 : 1);
}
[[noreturn]] void start_program() { platform().host->exit_process(0); }
void set_call_site(CallSite s) { site = s; }
CallSite current_call_site() { return site; }
