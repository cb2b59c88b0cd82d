// A status bar's idle pass that drains 10,000 queued texts, of which only the newest is applied (goal under
// 2 ms).
#include "tests/OVFramework/Controls/TabStatusSkin.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace OV;

constexpr int kTexts = 10000;

void BM_DrainTenThousandTexts(benchmark::State& state) {
    TestSupport::ControlHarness harness{TabStatusSkin::Document()};
    TabStatusSkin::RegisterClasses(harness);
    harness.Show(u"window");
    auto& status = dynamic_cast<LStatusBar&>(harness.Find(u"status"));
    std::vector<WString> texts;
    for (int index = 0; index < kTexts; ++index)
        texts.emplace_back(("text " + std::to_string(index)).c_str());
    for (auto _ : state) {
        // Posting is kept out of the timing, so the figure covers the idle pass and not the 10,000
        // calls that fill the queue before it.
        state.PauseTiming();
        for (const WString& text : texts)
            status.PostStatusText(text);
        state.ResumeTiming();
        harness.Idle();
    }
    // Each pass posts the same texts in the same order, so one check after the loop is enough: the
    // label must show the last one, "text 9999".
    if (harness.Find(u"label1").GetText() != texts.back())
        state.SkipWithError("the newest text is not the one shown");
}
BENCHMARK(BM_DrainTenThousandTexts)->Unit(benchmark::kMillisecond);

} // namespace
