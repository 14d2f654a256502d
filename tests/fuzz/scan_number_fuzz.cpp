// Any bytes as a typed line: the scan answers with a value, an intercepted
// error or a terminator, never a crash, and both arithmetic backends give the
// same answer and the same printed text.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "arithmetic/extended.h"
#include "console/format_double.h"
#include "console/scan_number.h"
#include "runtime/raise_error.h"

namespace {

struct Answer {
    bool refused = false;
    MessageId error = 0;
    std::uint64_t bits = 0;
    std::size_t end = 0;
    std::uint8_t terminator = 0;
    DoubleText printed;
};

Answer scan(std::string_view line, ArithmeticBackend backend) {
    select_arithmetic_backend(backend);
    Answer answer;
    try {
        NumberScan scan = scan_number(line, 0, double_item);
        answer.bits = std::bit_cast<std::uint64_t>(scan.value);
        answer.end = scan.end;
        answer.terminator = scan.terminator;
        answer.printed = format_double(scan.value);
    } catch (const InterceptedError& error) {
        answer.refused = true;
        answer.error = error.id;
    }
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    run_state().interceptor = true;
    std::string_view line(reinterpret_cast<const char*>(data), size);
    Answer hardware = scan(line, ArithmeticBackend::hardware);
    Answer software = scan(line, ArithmeticBackend::software);
    if (hardware.refused != software.refused || hardware.error != software.error ||
        hardware.bits != software.bits || hardware.end != software.end ||
        hardware.terminator != software.terminator ||
        hardware.printed.view() != software.printed.view())
        std::abort();
    if (hardware.refused && hardware.error != overflow_error &&
        hardware.error != type_mismatch_error)
        std::abort();
    if (!hardware.refused && hardware.end > size)
        std::abort();
    return 0;
}
