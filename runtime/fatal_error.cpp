/*
 * Writes the whole message first, because take_fatal_end_road undoes start-up and never returns.
 */
#include "runtime/fatal_error.h"

#include "runtime/end_road.h"
#include "runtime/message_table.h"

[[noreturn]] void fatal_error(int number) {
    write_message(run_time_error_words);
    write_message(fatal_message(number));
    take_fatal_end_road();
}
