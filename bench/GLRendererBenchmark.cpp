#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"
#include "OVFramework/Renderer/FontRenderer/FreetypeFontRenderer.h"
#include "OVFramework/Renderer/OpenGL/GLGlyphRenderer.h"
#include "OVFramework/Renderer/OpenGL/GLRenderer.h"
#include "Platform/GL/Glx.h"
#include "bench/UpdaterWindowScene.h"
#include "tests/Support/XServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

// After the benchmark library: Xlib's macros would break its headers.
#include <X11/Xlib.h>

namespace OV {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = UpdaterWindowScene::kWidth, kHeight = UpdaterWindowScene::kHeight;

// The program's connection to an X server of its own, never closed (Mesa's driver goes with the last
// display); without Xvfb or GLX null, and the benchmark is skipped saying why.
Display* SharedDisplay(benchmark::State& state) {
    static std::string reason;
    static Display* const display = []() -> Display* {
        TestSupport::XServer* server = TestSupport::SharedXServer(reason);
        if (!server)
            return nullptr;
        Display* opened = XOpenDisplay(server->GetDisplayName().c_str());
        if (opened && !Platform::GL::Glx(opened, {}).IsAvailable(reason))
            return nullptr;
        return opened;
    }();
    if (!display)
        state.SkipWithError(reason.empty() ? "no X display with GLX" : reason.c_str());
    return display;
}

// The type-0 back end on a mapped window of the updater's size, its text from FreeType through the glyph
// atlas.
struct Window {
    explicit Window(Display* display) : display(display) {
        LGLRenderer::Environment environment;
        environment.display = display;
        const RCPtr<LGlyphProcessor> glyphs(new LGLGlyphRenderer);
        renderer = RCPtr<LGLRenderer>(
            new LGLRenderer(RCPtr<LFontRenderer>(new LFreetypeFontRenderer(glyphs, glyphs)), nullptr,
                            std::move(environment)));
        SetApplicationMeasurementRenderer(renderer);
        window =
            std::make_unique<Platform::GL::Window>(Platform::GL::Glx(display, {}), renderer->GetFormat(),
                                                   Platform::Graphics::Rect{0, 0, kWidth, kHeight}, true);
        renderer->InitRenderContextInfo({0, 0, kWidth, kHeight}, window.get(), 0, context);
    }
    ~Window() {
        context = nullptr;
        SetApplicationMeasurementRenderer(nullptr);
        renderer = nullptr;
    }

    // One paint, presented, and the server done with it.
    void Repaint(bool withText) {
        renderer->RenderStart(context);
        scene.Draw(*renderer, withText);
        renderer->RenderFinish(context);
        XSync(display, False);
    }

    Display* display;
    RCPtr<LGLRenderer> renderer;
    std::unique_ptr<Platform::GL::Window> window;
    RCPtr<LRenderContextInfo> context;
    UpdaterWindowScene scene;
};

// Repaints of the whole window after a first one, which uploads the textures and lets the driver build its
// state; arg 1 with the three lines of text.
void FullRepaint(benchmark::State& state) {
    Display* display = SharedDisplay(state);
    if (!display)
        return;
    Window window(display);
    window.Repaint(state.range(0) != 0);
    for (auto _ : state)
        window.Repaint(state.range(0) != 0);
}
BENCHMARK(FullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The three lines' share of a full repaint: the scene with them and without them in one run, each timed frame
// after an untimed one of its kind, so that neither pays for work the driver left from the other. The time is
// the frame with text; text_ratio is its time over the frame without (goal under 3).
void FullRepaintTextRatio(benchmark::State& state) {
    Display* display = SharedDisplay(state);
    if (!display)
        return;
    Window window(display);
    window.Repaint(true);
    const auto timed = [&](bool withText) {
        window.Repaint(withText);
        const auto start = Clock::now();
        window.Repaint(withText);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double withText = 0, withoutText = 0;
    for (auto _ : state) {
        withoutText += timed(false);
        const double frame = timed(true);
        withText += frame;
        state.SetIterationTime(frame);
    }
    if (withoutText > 0)
        state.counters["text_ratio"] = withText / withoutText;
}
BENCHMARK(FullRepaintTextRatio)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first paint of a new renderer and window, text included.
void FirstFrame(benchmark::State& state) {
    Display* display = SharedDisplay(state);
    if (!display)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<Window>(display);
        state.ResumeTiming();
        window->Repaint(true);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

// The status line measured from the glyph cache, as layout measures every line.
void MeasureStatusLine(benchmark::State& state) {
    Display* display = SharedDisplay(state);
    if (!display)
        return;
    Window window(display);
    const WString text(UpdaterWindowScene::kStatusLine);
    for (auto _ : state)
        benchmark::DoNotOptimize(window.renderer->MeasureText(text, window.scene.GetFont()));
}
BENCHMARK(MeasureStatusLine)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace OV
