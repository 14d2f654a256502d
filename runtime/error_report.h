// The error report: the pieces for the report itself and its tests, and the
// report of the run's error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/call_site.h"
#include "runtime/module_header.h"
#include "runtime/run_state.h"

// The line a code offset belongs to: among the entries that begin strictly
// below the offset (up to the zero offset that ends the table), the one that
// begins last; of two that begin there, the higher line. None: no line.
std::optional<std::uint16_t> find_line(std::span<const LineEntry> lines, std::uint16_t offset);

// CR LF, the message, its location as its class asks for it, CR LF; each line
// end brings the output position below the text (teletype_line_end()).
void write_error_report(MessageId error, const ModuleHeader& module, CallSite site);

// The report of run_state().error on standard output, then the end road.
[[noreturn]] void report_error();
