// The code location of the call into the run time that is active now: the
// program's code sets it before each call (its step's offset plus the call's
// place within the step); faults and reports read it.
#pragma once

#include <cstdint>

struct CallSite {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

void set_call_site(CallSite site);
CallSite current_call_site();
void reset_call_site();
