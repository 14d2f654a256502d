// Every run-time text, kept as data: one block that starts with the marker
// "<<FMSG>>", then records of a 16-bit little-endian MessageId and its
// zero-ended text, and ends with the id 0xFFFF.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/run_state.h"

// The text of exactly this id (no class mapping), or nullptr when the table
// has none. The scan takes the first record that matches and relies on no order.
const char* find_message(MessageId id);

// Writes the text of id through standard output (the teletype). A numbered
// error (class 0x00) is looked up as class 0x10; a missing text is replaced by
// "Unprintable error" (0x10FF).
void write_message(MessageId id);

// The whole block, marker and end mark included.
std::span<const std::uint8_t> message_block();
