/*
 * Puts the output together from two table records, the shared lead-in first, then leaves by the
 * fatal end road.
 */
#include "runtime/fatal_error.h"

#include "runtime/end_road.h"
#include "runtime/message_table.h"

namespace {

constexpr MessageId fatal_class = 0x9A00;
constexpr MessageId run_time_error_words = 0x9AFF;  // CR LF "run-time error "

}  // namespace

[[noreturn]] void fatal_error(int number) {
    write_message(run_time_error_words);
    // Only the low byte of number counts: 3 gives 0x9A03.
    write_message(static_cast<MessageId>(fatal_class | (number & 0xFF)));
    take_fatal_end_road();
}
