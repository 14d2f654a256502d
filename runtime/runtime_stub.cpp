// Placeholders until the run-time frame lands.
#include "runtime/end_road.h"
#include "runtime/module_header.h"

namespace {
CallSite site;
}

void set_call_site(CallSite s) { site = s; }
CallSite current_call_site() { return site; }
