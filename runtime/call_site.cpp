/*
 * Keeps one call site; each set overwrites it, reset zeroes it.
 */
#include "runtime/call_site.h"

namespace {
CallSite site;
}

void set_call_site(CallSite s) { site = s; }
CallSite current_call_site() { return site; }
void reset_call_site() { site = CallSite{}; }
