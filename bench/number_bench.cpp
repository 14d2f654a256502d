// Typed text to a double and a double to its printed text: ours on each
// arithmetic backend against the C library and std::from_chars / to_chars,
// side by side on the same inputs.
//
// Every benchmark checks each value it computed against one computed before
// the timing (g++ 12 can miscompile benchmark::DoNotOptimize on a double,
// GCC bug 105519, so no result is handed to it).
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "arithmetic/extended.h"
#include "console/format_double.h"
#include "console/scan_number.h"
#include "runtime/run_state.h"

namespace {

// The two ours values run the same code; they differ only in the arithmetic backend that is
// selected before the conversion starts.
enum class Converter { ours_hardware, ours_software, strtod, from_chars };
enum class Printer { ours_hardware, ours_software, snprintf, to_chars };

// ---- inputs ----

std::vector<std::string> short_texts() { return {"27", "2.7E+25", "-.5"}; }

// The corpus of bench/make_corpus.py (seed 2027), which the build writes:
// random doubles printed shortest and with 17 digits, and decimal strings of
// 1 to 19 digits with exponents from -30 to 30.
std::vector<std::string> corpus_texts() {
    std::vector<std::string> texts;
    std::ifstream file(TORVANEX_CONVERSION_CORPUS);
    for (std::string line; std::getline(file, line);)
        texts.push_back(line);
    return texts;
}

std::vector<double> typical_results() {
    return {2.999999972060323, 27.0, 1.259921049894873, 0.5, 1E-07, 123.456, 3.0, 1E+16};
}

std::vector<double> random_doubles() {
    std::mt19937_64 random(54321);
    std::vector<double> values;
    values.reserve(100000);
    while (values.size() < 100000) {
        std::uint64_t bits = random();
        // An exponent field of all ones is an infinity or a NaN, for which format_double raises an
        // error; the shift drops the sign, so both zeros are left out too. Subnormals stay in. The
        // loop counts accepted values, so rejected patterns do not shorten the list.
        if (((bits >> 52) & 0x7FF) != 0x7FF && (bits << 1) != 0)
            values.push_back(std::bit_cast<double>(bits));
    }
    return values;
}

// ---- conversion ----

void select_backend_for(Converter converter) {
    select_arithmetic_backend(converter == Converter::ours_software ? ArithmeticBackend::software
                                                                    : ArithmeticBackend::hardware);
    run_state().interceptor = true;  // a failure would come back, not end the run
}

// Both ours cases make the same call, so the backend must already be selected. A text that
// from_chars cannot read leaves value at 0, which the check in run_conversion rejects unless the
// text itself is a zero.
double convert(Converter converter, const std::string& text) {
    switch (converter) {
    case Converter::ours_hardware:
    case Converter::ours_software:
        return scan_number(text, 0, double_item).value;
    case Converter::strtod:
        return std::strtod(text.c_str(), nullptr);
    case Converter::from_chars: {
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    }
    return 0;
}

// Runs each input i of count in turn, as many as the timing takes; run(i)
// says whether input i gave the value computed for it before the timing.
template <class Run> void time_each(benchmark::State& state, std::size_t count, Run run) {
    std::size_t i = 0, wrong = 0;
    for (auto _ : state) {
        wrong += !run(i);
        if (++i == count)
            i = 0;
    }
    if (wrong != 0)
        state.SkipWithError("a value differed from its first computation");
    state.SetItemsProcessed(state.iterations());
}

void run_conversion(benchmark::State& state, Converter converter,
                    const std::vector<std::string>& texts) {
    select_backend_for(converter);
    std::vector<std::uint64_t> expected;
    for (const std::string& text : texts) {
        std::uint64_t bits = std::bit_cast<std::uint64_t>(convert(converter, text));
        std::uint64_t nearest = std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr));
        // Ours is fixed to the bit, not always the nearest double: one unit off at most,
        // and a zero has no sign.
        bool zeros = (bits << 1) == 0 && (nearest << 1) == 0;
        if (bits != nearest && bits + 1 != nearest && bits != nearest + 1 && !zeros) {
            state.SkipWithError(("wrong value for " + text).c_str());
            return;
        }
        expected.push_back(bits);
    }
    time_each(state, texts.size(), [&](std::size_t i) {
        return std::bit_cast<std::uint64_t>(convert(converter, texts[i])) == expected[i];
    });
    select_arithmetic_backend(ArithmeticBackend::hardware);
    run_state().interceptor = false;
}

void BM_ConvertShort(benchmark::State& state, Converter converter) {
    static const std::vector<std::string> texts = short_texts();
    run_conversion(state, converter, texts);
}

// The corpus, or nothing (and the benchmark skipped) when the build has not
// written it.
const std::vector<std::string>* corpus(benchmark::State& state) {
    static const std::vector<std::string> texts = corpus_texts();
    if (texts.size() != 300000) {
        state.SkipWithError("no corpus: build the conversion_corpus target");
        return nullptr;
    }
    return &texts;
}

void BM_ConvertRandom(benchmark::State& state, Converter converter) {
    if (const auto* texts = corpus(state))
        run_conversion(state, converter, *texts);
}

// The conversion's two halves, each timed alone on the corpus: the scan of
// the characters to the 18-digit integer and the power of ten that scales it
// (scan_decimal), and the one arithmetic call that scales it
// (decimal_to_double), its inputs scanned before the timing. Both halves of
// every text are checked to give the conversion's value.

void BM_ScanAlone(benchmark::State& state) {
    const auto* corpus_texts = corpus(state);
    if (corpus_texts == nullptr)
        return;
    const std::vector<std::string>& texts = *corpus_texts;
    std::vector<DecimalScan> expected;
    for (const std::string& text : texts)
        expected.push_back(scan_decimal(text, 0));
    time_each(state, texts.size(),
              [&](std::size_t i) { return scan_decimal(texts[i], 0) == expected[i]; });
}

void BM_ConvertScaling(benchmark::State& state, ArithmeticBackend backend) {
    const auto* corpus_texts = corpus(state);
    if (corpus_texts == nullptr)
        return;
    const std::vector<std::string>& texts = *corpus_texts;
    select_arithmetic_backend(backend);
    run_state().interceptor = true;
    std::vector<DecimalScan> scans;
    std::vector<std::uint64_t> expected;
    for (const std::string& text : texts) {
        const DecimalScan& s = scans.emplace_back(scan_decimal(text, 0));
        expected.push_back(
            std::bit_cast<std::uint64_t>(decimal_to_double(s.digits, s.exponent, s.negative)));
        if (expected.back() !=
            std::bit_cast<std::uint64_t>(scan_number(text, 0, double_item).value)) {
            state.SkipWithError(("the halves differ from the conversion for " + text).c_str());
            return;
        }
    }
    time_each(state, scans.size(), [&](std::size_t i) {
        const DecimalScan& s = scans[i];
        return std::bit_cast<std::uint64_t>(decimal_to_double(s.digits, s.exponent, s.negative)) ==
               expected[i];
    });
    select_arithmetic_backend(ArithmeticBackend::hardware);
    run_state().interceptor = false;
}

BENCHMARK(BM_ScanAlone);
BENCHMARK_CAPTURE(BM_ConvertScaling, ours_hardware, ArithmeticBackend::hardware);
BENCHMARK_CAPTURE(BM_ConvertScaling, ours_software, ArithmeticBackend::software);
BENCHMARK_CAPTURE(BM_ConvertShort, ours_hardware, Converter::ours_hardware);
BENCHMARK_CAPTURE(BM_ConvertShort, ours_software, Converter::ours_software);
BENCHMARK_CAPTURE(BM_ConvertShort, strtod, Converter::strtod);
BENCHMARK_CAPTURE(BM_ConvertShort, from_chars, Converter::from_chars);
BENCHMARK_CAPTURE(BM_ConvertRandom, ours_hardware, Converter::ours_hardware);
BENCHMARK_CAPTURE(BM_ConvertRandom, ours_software, Converter::ours_software);
BENCHMARK_CAPTURE(BM_ConvertRandom, strtod, Converter::strtod);
BENCHMARK_CAPTURE(BM_ConvertRandom, from_chars, Converter::from_chars);

// ---- printing ----

struct Text {
    char characters[32];
    bool operator==(const Text& other) const {
        // Compares all 32 bytes and not just the text, so whatever follows the text must be the
        // same each time.
        return std::memcmp(characters, other.characters, sizeof characters) == 0;
    }
};

Text print(Printer printer, double value) {
    // The zero fill is needed: to_chars writes no terminator, and the comparison also reads the
    // bytes after the text.
    Text text{};
    switch (printer) {
    case Printer::ours_hardware:
    case Printer::ours_software: {
        DoubleText printed = format_double(value);
        std::memcpy(text.characters, printed.characters, sizeof printed.characters);
        break;
    }
    case Printer::snprintf:
        // Sixteen significant digits, as many as format_double keeps. The layouts still differ:
        // 1E-07 comes out here as "1E-07" but from format_double as " .0000001", so a text is
        // compared only with one from the same printer.
        std::snprintf(text.characters, sizeof text.characters, "%.16G", value);
        break;
    case Printer::to_chars:
        std::to_chars(text.characters, text.characters + sizeof text.characters, value,
                      std::chars_format::general, 16);
        break;
    }
    return text;
}

void run_printing(benchmark::State& state, Printer printer, const std::vector<double>& values) {
    select_arithmetic_backend(printer == Printer::ours_software ? ArithmeticBackend::software
                                                                : ArithmeticBackend::hardware);
    std::vector<Text> expected;
    for (double value : values)
        expected.push_back(print(printer, value));
    time_each(state, values.size(),
              [&](std::size_t i) { return print(printer, values[i]) == expected[i]; });
    select_arithmetic_backend(ArithmeticBackend::hardware);
}

void BM_PrintTypical(benchmark::State& state, Printer printer) {
    static const std::vector<double> values = typical_results();
    run_printing(state, printer, values);
}

void BM_PrintRandom(benchmark::State& state, Printer printer) {
    static const std::vector<double> values = random_doubles();
    run_printing(state, printer, values);
}

BENCHMARK_CAPTURE(BM_PrintTypical, ours_hardware, Printer::ours_hardware);
BENCHMARK_CAPTURE(BM_PrintTypical, ours_software, Printer::ours_software);
BENCHMARK_CAPTURE(BM_PrintTypical, snprintf, Printer::snprintf);
BENCHMARK_CAPTURE(BM_PrintTypical, to_chars, Printer::to_chars);
BENCHMARK_CAPTURE(BM_PrintRandom, ours_hardware, Printer::ours_hardware);
BENCHMARK_CAPTURE(BM_PrintRandom, ours_software, Printer::ours_software);
BENCHMARK_CAPTURE(BM_PrintRandom, snprintf, Printer::snprintf);
BENCHMARK_CAPTURE(BM_PrintRandom, to_chars, Printer::to_chars);

}  // namespace
