// A combo box of 10,000 items opened by a press, up to the painted list (goal under 16 ms), with a text that
// no item has and with every item of the box's text.
#include "tests/OVFramework/Controls/ComboSkin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace OV;

constexpr int kItems = 10000;

void BM_OpenByPressToPaintedList(benchmark::State& state) {
    const bool allMatch = state.range(0) != 0;
    ComboSkin::ComboWindow window(ComboSkin::Document(ComboSkin::Combo("combo", 20, 20)));
    LComboBox& combo = window.Box(u"combo");
    for (int index = 0; index < kItems; ++index)
        combo.AddItem(allMatch ? WString(u"same") : WString(("item " + std::to_string(index)).c_str()));
    combo.SetValueFromText(allMatch ? WString(u"same") : WString(u"item 9000"));
    window.harness.Paint();
    for (auto _ : state) {
        window.harness.Press({80, 30});
        window.harness.Paint();
        state.PauseTiming();
        window.harness.Release({80, 30});
        combo.ShowDropDown(false);
        window.harness.Paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenByPressToPaintedList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
