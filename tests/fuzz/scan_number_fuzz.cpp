// Any bytes as a typed line: the scan answers with a value, an intercepted
// error or a terminator, never a crash; both arithmetic backends give the
// same answer and the same printed text; and the answer (value to the bit,
// error, end and terminator) is the independent model's (number_model.h),
// which a fault shared by the backends cannot pass.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "arithmetic/extended.h"
#include "console/format_double.h"
#include "console/scan_number.h"
#include "runtime/raise_error.h"
#include "tests/fuzz/number_model.h"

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

// The model's own anchors, from the conversion's rules: not the nearest
// double for 0.01207, and the 18th digit counted.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (model_scan_double("0.01207", 0).bits != 0x3F88B827FA1A0CF1 ||
        model_scan_double("100000000000000009", 0).bits != 0x4376345785D8A001)
        std::abort();
    return 0;
}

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
    const ModelAnswer model = model_scan_double(line, 0);
    if (model.refused != hardware.refused)
        std::abort();
    if (model.refused && model.error != hardware.error)
        std::abort();
    if (!model.refused && (model.bits != hardware.bits || model.end != hardware.end ||
                           model.terminator != hardware.terminator))
        std::abort();
    return 0;
}
