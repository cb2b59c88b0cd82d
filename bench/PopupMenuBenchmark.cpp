// A popup menu of 500 items: SetMenu and its first paint (goal under 16 ms); the pointer moving from one
// item to the next with its repaint (goal under 2 ms).
#include "tests/OVFramework/Controls/MenuSkin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace OV;

constexpr int kItems = 500;

RCPtr<LMenuDescriptor> BigMenu() {
    const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::Create();
    for (int index = 0; index < kItems; ++index) {
        const std::string text = "Command number " + std::to_string(index);
        menu->AddItem(static_cast<uint32_t>(index), WString(text.c_str()), WString(u"NID_COMMAND"), true,
                      false);
    }
    return menu;
}

void BM_SetMenuAndFirstPaint(benchmark::State& state) {
    MenuSkin::MenuWindow window;
    const RCPtr<LMenuDescriptor> menu = BigMenu();
    MenuSkin::MenuOwner& owner = window.Owner();
    for (auto _ : state) {
        owner.ShowContextMenu(menu);
        window.harness.Paint();
        state.PauseTiming();
        window.Popup().CloseMenu();
        window.harness.Idle();
        window.harness.Paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetMenuAndFirstPaint)->Unit(benchmark::kMillisecond);

void BM_HoverNextItemWithRepaint(benchmark::State& state) {
    MenuSkin::MenuWindow window;
    window.Owner().ShowContextMenu(BigMenu());
    window.harness.Paint();
    const LPopupMenu& popup = window.Popup();
    const PointT<int32_t> points[] = {window.ItemPoint(popup, 2), window.ItemPoint(popup, 3)};
    int next = 0;
    for (auto _ : state) {
        window.harness.Move(points[next]);
        window.harness.Paint();
        next ^= 1;
    }
}
BENCHMARK(BM_HoverNextItemWithRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
