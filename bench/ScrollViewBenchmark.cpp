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
        // Down and up again over the content, so that every step moves it.
        window.harness.Wheel({60, 60}, code);
        window.harness.Paint();
        code ^= 1;
    }
}
BENCHMARK(BM_WheelStepWithRepaint)->Unit(benchmark::kMicrosecond);

void BM_ThumbDragMoveWithRepaint(benchmark::State& state) {
    ThousandChildren window;
    LControl& thumb = *TestSupport::ControlHarness::Find(window.harness.Find(u"vBar"), u"thumb");
    // Grabbed 3 pixels into the thumb; a pixel across starts the drag.
    const PointT<int32_t> grab = thumb.GetPositionInRoot().GetRounded();
    window.harness.Press({grab.x + 3, grab.y + 3});
    window.harness.Move({grab.x + 4, grab.y + 3});
    int32_t offset = 20;
    for (auto _ : state) {
        window.harness.Move({grab.x + 4, grab.y + 3 + offset});
        window.harness.Paint();
        offset = offset == 20 ? 0 : 20;
    }
}
BENCHMARK(BM_ThumbDragMoveWithRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
