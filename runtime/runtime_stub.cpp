// Placeholders until the run-time frame lands.
#include "runtime/end_road.h"
#include "runtime/fatal_error.h"
#include "runtime/message_table.h"
#include "runtime/module_header.h"

namespace {
CallSite site;
}

[[noreturn]] void fatal_error(int number) {
    write_message(0x9AFF);
    write_message(static_cast<MessageId>(0x9A00 + number));
    take_fatal_end_road();
}
void set_call_site(CallSite s) { site = s; }
CallSite current_call_site() { return site; }
