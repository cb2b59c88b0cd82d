// A vertical bar dragged one unit a step, with ten panels after it that follow it one after the other: the
// step alone and with its repaint (goal under 2 ms a step).
#include "tests/OVFramework/Controls/PanelsSkin.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace OV;

constexpr int kFollowers = 10;

// "left", the bar "split" after it, and ten panels 20 wide, each placed after the one before it.
std::string Relay() {
    std::string content =
        TabStatusSkin::Control("left", "Framework.Panel", "Yellow", ValueSkin::Place(10, 10, 100, 200)) +
        TabStatusSkin::Control("split", "Framework.SplitterV", "Splitter",
                               "XPositionToControl=\"left\" XPositionRel=\"1\" YPositionAbs=\"10\" "
                               "XSizeAbs=\"4\" YSizeAbs=\"200\"");
    std::string before = "split";
    for (int index = 0; index < kFollowers; ++index) {
        const std::string name = "follower" + std::to_string(index);
        content += TabStatusSkin::Control(
            name, "Framework.Panel", index % 2 ? "Green" : "Violet",
            "XPositionToControl=\"" + before +
                "\" XPositionRel=\"1\" YPositionAbs=\"10\" XSizeAbs=\"20\" YSizeAbs=\"200\"");
        before = name;
    }
    return PanelsSkin::Window(content);
}

struct Dragging : PanelsSkin::PanelsWindow {
    Dragging() : PanelsWindow(Relay()) {
        harness.Paint();
        harness.Press({111, 50});
        harness.Move({112, 50});
    }
    ~Dragging() { harness.Release({112, 50}); }

    // One unit forward, then back.
    void Step() {
        harness.Move({forward ? 113 : 112, 50});
        forward = !forward;
    }

    // Whether the drag has begun and the last follower moved with the bar.
    bool Follows() const { return Get(u"split").GetRect().x == 111 && Get(u"follower9").GetRect().x == 295; }

    bool forward = true;
};

void BM_SplitterStep(benchmark::State& state) {
    Dragging window;
    if (!window.Follows())
        state.SkipWithError("the panels do not follow the bar");
    for (auto _ : state)
        window.Step();
}
BENCHMARK(BM_SplitterStep)->Unit(benchmark::kMicrosecond);

void BM_SplitterStepWithRepaint(benchmark::State& state) {
    Dragging window;
    if (!window.Follows())
        state.SkipWithError("the panels do not follow the bar");
    for (auto _ : state) {
        window.Step();
        window.harness.Paint();
    }
}
BENCHMARK(BM_SplitterStepWithRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
