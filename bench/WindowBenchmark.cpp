#include "OVFramework/Window/OSWindow.h"
#include "Platform/Window/X11WindowSystem.h"
#include "bench/ProcessFigures.h"
#include "tests/OVFramework/Window/WindowHost.h"
#include "tests/Support/XServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <unistd.h>
// After the other headers: Xlib's macros would break them.
#include <X11/Xlib.h>

namespace OV {
namespace {

using Clock = std::chrono::steady_clock;

// The updater's main window on an X server of its own (Xvfb): the program's renderer, the 33 ms timer of the
// idle work, the application's idle passes.
struct MainWindow {
    MainWindow() {
        std::string reason;
        if (!server.Start(reason)) {
            problem = reason;
            return;
        }
        system = std::make_unique<Platform::Window::X11WindowSystem>(server.GetDisplayName());
        loop = std::make_unique<Platform::Window::MessageLoop>(*system);
        window = new OSWindow(host, *loop);
        if (!window->Create({"Flashwell", "Tandrel", {0, 0, 400, 311}, 0x00CA0000, 0, false, true}) ||
            window->CreateRenderer(LRenderer::kGDIPlus) != S_OK) {
            problem = "the window could not be made";
            return;
        }
        window->ShowWindow(true);
        window->RedrawNow();
        display = static_cast<Display*>(system->GetDrawingTarget(window->GetWindowId()).display);
        XSync(display, False);
    }
    ~MainWindow() {
        delete window;
        loop.reset();
        system.reset();
        LNotificationCenterManager::ReleaseInstance();
    }
    // Runs the loop with the application's idle passes for the time given.
    void RunFor(Clock::duration time) {
        const auto end = Clock::now() + time;
        loop->Run([&](int count) {
            if (Clock::now() > end)
                loop->PostQuit(0);
            return host.ProcessNotifications(count == 0) && count < 2;
        });
    }

    TestSupport::XServer server;
    std::string problem;
    Testing::WindowHost host;
    std::unique_ptr<Platform::Window::X11WindowSystem> system;
    std::unique_ptr<Platform::Window::MessageLoop> loop;
    OSWindow* window = nullptr;
    Display* display = nullptr;
};

// The window idle for 10 s: the CPU the process and the X server take, as shares of one core in percent
// (goal: the process under 0.5 %), and the idle periods there were.
void IdleWindow(benchmark::State& state) {
    MainWindow main;
    if (!main.problem.empty()) {
        state.SkipWithError(main.problem.c_str());
        return;
    }
    for (auto _ : state) {
        const int periods = main.host.periods;
        const double process = Bench::CpuSeconds(::getpid());
        const double server = Bench::CpuSeconds(main.server.GetPid());
        const auto start = Clock::now();
        main.RunFor(std::chrono::seconds(10));
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["process_%core"] = (Bench::CpuSeconds(::getpid()) - process) / elapsed * 100;
        state.counters["server_%core"] = (Bench::CpuSeconds(main.server.GetPid()) - server) / elapsed * 100;
        state.counters["idle_periods"] = main.host.periods - periods;
    }
}
BENCHMARK(IdleWindow)->Iterations(1)->Unit(benchmark::kSecond);

// Presenting an invalidated area of the window: a 20 x 20 rectangle (argument 20) or the whole window (0),
// painted and waited for until the X server did it.
void PresentArea(benchmark::State& state) {
    MainWindow main;
    if (!main.problem.empty()) {
        state.SkipWithError(main.problem.c_str());
        return;
    }
    const int32_t side = static_cast<int32_t>(state.range(0));
    const RectT<int32_t> area = side ? RectT<int32_t>{100, 100, side, side} : RectT<int32_t>{0, 0, 400, 311};
    for (auto _ : state) {
        main.window->InvalidateRect(area);
        main.loop->PaintNow(main.window->GetWindowId());
        XSync(main.display, False);
    }
}
BENCHMARK(PresentArea)->Arg(20)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace OV
