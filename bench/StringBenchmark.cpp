// The cost of the system's strings next to std::u16string doing the same work.
#include "OVFramework/Utilities/Storage/StringT.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

const char16_t kShortText[] = u"NID_FIRMWARE_UPDATE_PROGRESS";
// 2,106 characters, with the needle at index 2000, so a search from the front has to get past the
// whole run of a's before it can match.
const std::u16string kLongText = std::u16string(2000, u'a') + u"needle" + std::u16string(100, u'b');

void StringConstruction(benchmark::State& state) {
    for (auto _ : state) {
        OV::WString text(kShortText);
        // Nothing else uses the string, so without this the compiler could drop the work being
        // measured. The other loops do the same with their results.
        benchmark::DoNotOptimize(text.GetBuffer());
    }
}
BENCHMARK(StringConstruction);

void U16StringConstruction(benchmark::State& state) {
    for (auto _ : state) {
        std::u16string text(kShortText);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(U16StringConstruction);

void StringCopy(benchmark::State& state) {
    // Made once, before the loop, so that the conversion from kLongText is not counted with the
    // copy.
    const OV::WString source(kLongText.c_str());
    for (auto _ : state) {
        OV::WString copy(source);
        benchmark::DoNotOptimize(copy.GetBuffer());
    }
}
BENCHMARK(StringCopy);

void U16StringCopy(benchmark::State& state) {
    for (auto _ : state) {
        // Far too long for the string's internal buffer, so every pass allocates, copies all the
        // characters and frees them again.
        std::u16string copy(kLongText);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(U16StringCopy);

void StringFormat(benchmark::State& state) {
    const OV::WString version(u"1.0.4");
    for (auto _ : state) {
        OV::WString text =
            OV::WString::Format(u"Update Firmware Version: %s (%d%%, %08lx)", version, 42, 0xBEEFu);
        benchmark::DoNotOptimize(text.GetBuffer());
    }
}
BENCHMARK(StringFormat);

// The same text put together by hand, as code without a UTF-16 printf would.
void U16StringFormat(benchmark::State& state) {
    const std::u16string version(u"1.0.4");
    for (auto _ : state) {
        // Ends as "Update Firmware Version: 1.0.4 (42%, 0000beef)".
        std::u16string text = u"Update Firmware Version: " + version + u" (";
        for (char digit : std::to_string(42))
            text += static_cast<char16_t>(digit);
        text += u"%, ";
        // Eight hex digits and the terminator take 9 of the 16.
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", 0xBEEFu);
        // The digits are plain ASCII, so widening each char by a cast gives the right UTF-16 unit.
        for (const char* digit = hex; *digit; ++digit)
            text += static_cast<char16_t>(*digit);
        text += u')';
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(U16StringFormat);

void StringFind(benchmark::State& state) {
    const OV::WString text(kLongText.c_str());
    const OV::WString needle(u"needle");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.Find(needle));
}
BENCHMARK(StringFind);

void U16StringFind(benchmark::State& state) {
    const std::u16string needle(u"needle");
    for (auto _ : state)
        benchmark::DoNotOptimize(kLongText.find(needle));
}
BENCHMARK(U16StringFind);

} // namespace
