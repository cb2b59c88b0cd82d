#include "tests/Support/FirstSkinWindow.h"

#include <benchmark/benchmark.h>

namespace OV {
namespace {

// The updater's window ready to update, painted once, as the OS window leaves it between frames.
struct ReadyWindow {
    ReadyWindow() {
        skin.Open();
        skin.ReadyToUpdate();
        skin.Paint();
    }
    TestSupport::FirstSkinWindow skin;
};

// Goal: under 2 ms per frame.
void BM_FullRepaint(benchmark::State& state) {
    ReadyWindow ready;
    for (auto _ : state) {
        ready.skin.window->SetFullInvalidate(true);
        ready.skin.Paint();
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

// A button whose look changed repaints its own rectangle.
void BM_ButtonRepaint(benchmark::State& state) {
    ReadyWindow ready;
    const RectT<int32_t> button = ready.skin.Child(u"buttonExit").GetRect().GetRounded();
    for (auto _ : state) {
        ready.skin.window->InvalidateRect(button);
        ready.skin.Paint();
    }
}
BENCHMARK(BM_ButtonRepaint)->Unit(benchmark::kMicrosecond);

// A frame with nothing to repaint: the idle pass, then the paint of an empty region.
void BM_IdleFrame(benchmark::State& state) {
    ReadyWindow ready;
    for (auto _ : state) {
        ready.skin.window->ProcessIdle(true);
        ready.skin.Paint();
    }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace OV
