// A popup menu given its menu and painted (goal under 8 ms for 500 items); the pointer moving from one item
// to the next with its repaint, at 50 and 5,000 items (goal: the same time at both counts). The argument is
// the item count.
#include "tests/OVFramework/Controls/MenuSkin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace OV;

RCPtr<LMenuDescriptor> BigMenu(int64_t items) {
    const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::Create();
    for (int index = 0; index < items; ++index) {
        const std::string text = "Command number " + std::to_string(index);
        menu->AddItem(static_cast<uint32_t>(index), WString(text.c_str()), WString(u"NID_COMMAND"), true,
                      false);
    }
    return menu;
}

void BM_SetMenuAndFirstPaint(benchmark::State& state) {
    MenuSkin::MenuWindow window;
    const RCPtr<LMenuDescriptor> menu = BigMenu(state.range(0));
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
BENCHMARK(BM_SetMenuAndFirstPaint)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_HoverNextItemWithRepaint(benchmark::State& state) {
    MenuSkin::MenuWindow window;
    window.Owner().ShowContextMenu(BigMenu(state.range(0)));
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
BENCHMARK(BM_HoverNextItemWithRepaint)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
