/*
 * Times the GDI renderer drawing the updater scene into memory, with the whole window dirty and
 * with nothing dirty, and measuring one line of text. Both paint benchmarks use one fixture that
 * ties renderer, presenter and context together, and the context's dirty region is what sets their
 * frames apart. Measuring needs only a renderer and a font.
 */
#include "OVFramework/Renderer/Gdi/GDIRenderer.h"
#include "Platform/Graphics/MemoryPresenter.h"
#include "bench/UpdaterWindowScene.h"

#include <benchmark/benchmark.h>

namespace OV {
namespace {

constexpr int32_t kWidth = UpdaterWindowScene::kWidth, kHeight = UpdaterWindowScene::kHeight;

struct Window {
    Window() { renderer->InitRenderContextInfo({0, 0, kWidth, kHeight}, &presenter, 0, context); }

    void Repaint() {
        context->GetDirtyRegion().AddRect(0, 0, kWidth, kHeight);
        renderer->RenderStart(context);
        scene.Draw(*renderer, true);
        renderer->RenderFinish(context);
        // Emptied by hand after the frame; IdleFrame relies on this, as its loop never touches the
        // region.
        context->GetDirtyRegion().Clear();
    }

    // Declared first so that it is destroyed last: the context is set up with its address.
    Platform::Graphics::MemoryPresenter presenter{kWidth, kHeight};
    RCPtr<LGDIRenderer> renderer{new LGDIRenderer};
    RCPtr<LRenderContextInfo> context;
    UpdaterWindowScene scene;
};

void FullRepaint(benchmark::State& state) {
    Window window;
    for (auto _ : state)
        window.Repaint();
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

// Nothing dirty: the paint starts and finishes with nothing to draw or present.
void IdleFrame(benchmark::State& state) {
    Window window;
    // Untimed, so the first paint's setup stays out of the figures.
    window.Repaint();
    for (auto _ : state) {
        window.renderer->RenderStart(window.context);
        window.renderer->RenderFinish(window.context);
    }
}
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond);

// A status line measured with an interned font, as layout measures every line.
void MeasureStatusLine(benchmark::State& state) {
    const RCPtr<LGDIRenderer> renderer(new LGDIRenderer);
    const RCPtr<LFont> font = LFont::Create(u"Arial", 8.25f, 0);
    const WString text(UpdaterWindowScene::kStatusLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer->MeasureText(text, font));
}
BENCHMARK(MeasureStatusLine)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace OV
