#include "OVFramework/Renderer/Gdi/GDIRenderer.h"
#include "OVFramework/Utilities/Graphics/BitmapData.h"
#include "Platform/Graphics/MemoryPresenter.h"

#include <benchmark/benchmark.h>

namespace OV {
namespace {

constexpr int32_t kWidth = 400, kHeight = 311;

// The updater's window: an opaque background picture, button faces cut from a sheet, and the progress bar.
struct Window {
    Window() {
        background = LBitmap::CreateFilledBitmap(kWidth, kHeight, {0, 0, 0, 1});
        {
            LBitmapData pixels(background, LBitmapData::kWrite);
            for (int32_t y = 0; y < kHeight; ++y) {
                for (int32_t x = 0; x < kWidth; ++x)
                    *pixels.GetPixelAddress(x, y) =
                        static_cast<int32_t>(0xFF000000u | (x & 255) << 16 | (y & 255) << 8 | 0x40);
            }
        }
        sheet = LBitmap::CreateFilledBitmap(64, 32, {0.2f, 0.4f, 0.8f, 1});
        face = sheet->CreateSubBitmap(0, 0, 16, 16);
        bar = sheet->CreateSubBitmap(16, 0, 8, 16);
        renderer->InitRenderContextInfo({0, 0, kWidth, kHeight}, &presenter, 0, context);
    }

    void Repaint() {
        context->GetDirtyRegion().AddRect(0, 0, kWidth, kHeight);
        renderer->RenderStart(context);
        renderer->DrawBitmap(background, {0, 0, kWidth, kHeight}, 0);
        for (int32_t button = 0; button < 4; ++button)
            renderer->DrawBitmap(face, {20 + button * 95, 150, 80, 28}, 0);
        renderer->FillRect({20, 214, 360, 50}, {0.1f, 0.1f, 0.1f, 1}, true);
        renderer->DrawBitmap(bar, {22, 216, 200, 46}, 1);
        renderer->DrawRect({20, 214, 359, 49}, {1, 1, 1, 1}, 1);
        renderer->RenderFinish(context);
        context->GetDirtyRegion().Clear();
    }

    Platform::Graphics::MemoryPresenter presenter{kWidth, kHeight};
    RCPtr<LGDIRenderer> renderer{new LGDIRenderer};
    RCPtr<LRenderContextInfo> context;
    RCPtr<LBitmap> background, sheet, face, bar;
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
    window.Repaint();
    for (auto _ : state) {
        window.renderer->RenderStart(window.context);
        window.renderer->RenderFinish(window.context);
    }
}
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace OV
