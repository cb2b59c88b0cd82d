// One drag step of the slider's thumb and of the knob, each with its repaint (goal under 2 ms each).
#include "tests/OVFramework/Controls/ValueSkin.h"

#include <benchmark/benchmark.h>

namespace {

using namespace OV;
using ValueSkin::ValueWindow;

// The diagonal slider's thumb, grabbed, goes back and forth between two places on the track.
void BM_SliderThumbDragStepWithRepaint(benchmark::State& state) {
    ValueWindow window;
    LSlider& slider = window.Slider(u"diagonal");
    window.harness.Press(ValueWindow::At(slider, 5, 105));
    window.harness.Move(ValueWindow::At(slider, 30, 80));
    window.harness.Paint();
    bool forth = true;
    for (auto _ : state) {
        window.harness.Move(forth ? ValueWindow::At(slider, 85, 25) : ValueWindow::At(slider, 30, 80));
        window.harness.Paint();
        forth = !forth;
    }
    if (!slider.IsDragging())
        state.SkipWithError("the thumb was not dragged");
}
BENCHMARK(BM_SliderThumbDragStepWithRepaint)->Unit(benchmark::kMicrosecond);

// The knob, dragged, turns by eight pixels (two frames) and back.
void BM_KnobDragStepWithRepaint(benchmark::State& state) {
    ValueWindow window;
    LKnob& knob = window.Knob(u"knob");
    window.harness.Press(ValueWindow::At(knob, 20, 20));
    window.harness.Move(ValueWindow::At(knob, 30, 20));
    window.harness.Paint();
    bool forth = true;
    for (auto _ : state) {
        window.harness.Move(ValueWindow::At(knob, forth ? 38 : 30, 20));
        window.harness.Paint();
        forth = !forth;
    }
    if (knob.GetActiveLookIndex() < 2)
        state.SkipWithError("the knob did not turn");
}
BENCHMARK(BM_KnobDragStepWithRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
