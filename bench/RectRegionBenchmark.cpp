// Region operations of painting, inside the 512-node pool and beyond it, where the heap takes over.
#include "OVFramework/Utilities/Graphics/RectRegion.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using OV::RectRegion;

// Overlapping control rectangles spread over a 400 x 311 window, as invalidations arrive while painting.
RectRegion::Rect ControlRect(int64_t i) {
    const int32_t x = static_cast<int32_t>(i * 37 % 360);
    const int32_t y = static_cast<int32_t>(i * 53 % 290);
    return {x, y, x + 40 + static_cast<int32_t>(i % 3) * 8, y + 21};
}

RectRegion Burst(int64_t count) {
    RectRegion region;
    for (int64_t i = 0; i < count; ++i) {
        const RectRegion::Rect r = ControlRect(i);
        region.AddRect(r.left, r.top, r.right, r.bottom);
    }
    return region;
}

void ReportNodes(benchmark::State& state, const RectRegion& region) {
    // Above 512 the heap serves the rest.
    state.counters["nodes"] = region.GetCount();
}

void AddRectBurst(benchmark::State& state) {
    for (auto _ : state) {
        RectRegion region = Burst(state.range(0));
        benchmark::DoNotOptimize(region);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    ReportNodes(state, Burst(state.range(0)));
}
BENCHMARK(AddRectBurst)->Arg(16)->Arg(64)->Arg(1024);

// Cuts a band across the window out of a burst, keeping the parts inside it.
void SubtractRect(benchmark::State& state) {
    const RectRegion burst = Burst(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        RectRegion region = burst;
        RectRegion inside;
        state.ResumeTiming();
        region.SubtractRect({0, 100, 400, 160}, &inside);
        benchmark::DoNotOptimize(inside);
    }
    ReportNodes(state, burst);
}
BENCHMARK(SubtractRect)->Arg(64)->Arg(1024);

// A few hundred small rectangles on a grid with gaps, so that bands are cut and columns merge.
void Normalize(benchmark::State& state) {
    RectRegion scattered;
    for (int64_t i = 0; i < state.range(0); ++i) {
        const int32_t x = static_cast<int32_t>(i % 20) * 20;
        const int32_t y = static_cast<int32_t>(i / 20) * 12 + static_cast<int32_t>(i % 3) * 4;
        scattered.AddRect(x, y, x + 20 - static_cast<int32_t>(i % 2) * 4, y + 16);
    }
    for (auto _ : state) {
        state.PauseTiming();
        RectRegion region = scattered;
        state.ResumeTiming();
        region.Normalize();
        benchmark::DoNotOptimize(region);
    }
    ReportNodes(state, scattered);
}
BENCHMARK(Normalize)->Arg(200)->Arg(400);

// The test that skips controls outside the dirty area.
void IntersectsRect(benchmark::State& state) {
    const RectRegion region = Burst(state.range(0));
    int64_t hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            const OV::RectT<double> control{i * 6.25, i * 4.5, 30.5, 12.25};
            hits += region.IntersectsRect(control, {0.5, -0.5});
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * 64);
    ReportNodes(state, region);
}
BENCHMARK(IntersectsRect)->Arg(16)->Arg(1024);

} // namespace
