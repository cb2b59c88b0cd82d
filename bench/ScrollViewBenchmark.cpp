// A panel of 1,000 children scrolled by one wheel step and by one move of its dragged thumb, each with the
// repaint it causes through the GDI+ back end: the goal is under 2 ms a frame.
#include "tests/OVFramework/Controls/ScrollSkin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace OV;

// 1,000 tiles of 20 x 20 in rows of 40: 800 x 500 of content.
std::string ThousandTiles() {
    const char* looks[] = {"Red", "Green", "Yellow", "Violet"};
    std::string tiles;
    for (int index = 0; index < 1000; ++index)
        tiles += ScrollSkin::Tile("tile" + std::to_string(index), index % 40 * 20, index / 40 * 20, 20, 20,
                                  looks[index % 4]);
    return tiles;
}

struct ThousandChildren : ScrollSkin::ScrollWindow {
    ThousandChildren() : ScrollWindow(ScrollSkin::Document(ThousandTiles())) { harness.Paint(); }

    LPanel& view = dynamic_cast<LPanel&>(harness.Find(u"view"));
};

void BM_WheelStepWithRepaint(benchmark::State& state) {
    ThousandChildren window;
    int32_t code = 0;
    for (auto _ : state) {
        // Down and up again, so that every step moves the content.
        window.view.OnMouseWheelVertical(LMouseWheelParam::Create({50, 50}, 0, code));
        window.harness.Paint();
        code ^= 1;
    }
}
BENCHMARK(BM_WheelStepWithRepaint)->Unit(benchmark::kMicrosecond);

void BM_ThumbDragMoveWithRepaint(benchmark::State& state) {
    ThousandChildren window;
    LControl& thumb = *TestSupport::ControlHarness::Find(window.harness.Find(u"vBar"), u"thumb");
    ScrollSkin::SendConditions(thumb, u"NID_LEFT_DRAG_CONDITION_CHANGE", 0x18, 0x88,
                               {thumb.GetRect().x + 3, thumb.GetRect().y + 3});
    int32_t target = 40;
    for (auto _ : state) {
        ScrollSkin::SendMouseMove(thumb, {3, static_cast<int32_t>(target + 3 - thumb.GetRect().y)});
        window.harness.Paint();
        target = target == 40 ? 20 : 40;
    }
}
BENCHMARK(BM_ThumbDragMoveWithRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
