#include "bench/ProcessFigures.h"
#include "tests/FirmwareUpdater/Panel/FlashwellRun.h"
#include "tests/FirmwareUpdater/UI/MainWindowBed.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/Golden.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/XServer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

// After the other headers: Xlib's macros would break them.
#include "tests/Support/XClient.h"

namespace OV::Testing {
namespace {

using Bench::ContextSwitches;
using Bench::CpuSeconds;
using Bench::PeakResidentKilobytes;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The updater's window in process on its transfer screen, 42 % sent, painted once.
struct TransferringWindow {
    TransferringWindow() {
        bed.OpenTransferring(0.42, 75, release);
        bed.ShowWindow();
        bed.Paint();
    }
    ~TransferringWindow() { release = true; }

    std::atomic<bool> release{false};
    MainWindowBed bed;
};

// Goal: under 2 ms per frame.
void BM_TransferScreenFullRepaint(benchmark::State& state) {
    TransferringWindow window;
    for (auto _ : state) {
        window.bed.window->SetFullInvalidate(true);
        window.bed.Paint();
    }
}
BENCHMARK(BM_TransferScreenFullRepaint)->Unit(benchmark::kMicrosecond);

// The transfer's progress notification delivered and the bar, which alone is dirty, repainted.
void BM_ProgressStep(benchmark::State& state) {
    TransferringWindow window;
    double fraction = 0.42;
    for (auto _ : state) {
        fraction = fraction >= 0.99 ? 0.01 : fraction + 0.01;
        window.bed.engine->PostFirmwareUpdateProgress(0, fraction, false, 75, false);
        window.bed.Pump();
        window.bed.Paint();
    }
}
BENCHMARK(BM_ProgressStep)->Unit(benchmark::kMicrosecond);

// Whether the picture shows more than one colour: a window that has drawn its text.
bool HasContent(const Platform::Graphics::Image& picture) {
    const uint32_t* pixels = picture.GetPixels();
    const size_t count = static_cast<size_t>(picture.GetWidth()) * static_cast<size_t>(picture.GetHeight());
    return std::find_if(pixels, pixels + count, [&](uint32_t pixel) { return pixel != pixels[0]; }) !=
           pixels + count;
}

// One start up to the first frame: its wall and CPU time, and the process's peak resident memory then.
struct FirstFrame {
    pid_t child = -1;
    double wall = 0;
    double cpu = 0;
    long peakKilobytes = 0;
    ::Window window = 0;
    bool shown = false;
};

// Waits (up to 10 s) until the started process's window of that title shows what shown accepts.
template <class Shown>
FirstFrame WaitForFirstFrame(Display* look, pid_t child, const std::string& title, Clock::time_point start,
                             Shown shown) {
    FirstFrame frame;
    frame.child = child;
    while (!frame.shown && Clock::now() - start < 10s) {
        frame.window = frame.window ? frame.window : TestSupport::FindShownWindow(look, title);
        frame.shown = frame.window && shown(frame.window);
        // Looking takes the X server's time, which the started program needs too: a look every half
        // millisecond, not one after the other.
        if (!frame.shown)
            std::this_thread::sleep_for(500us);
    }
    frame.wall = std::chrono::duration<double>(Clock::now() - start).count();
    frame.cpu = CpuSeconds(child);
    frame.peakKilobytes = PeakResidentKilobytes(child);
    return frame;
}

// Waits for the child's end, killing it after 5 s.
void Reap(pid_t child) {
    if (TestSupport::WaitUntil([&] { return ::waitpid(child, nullptr, WNOHANG) == child; }, 5s))
        return;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// An X server of the benchmark's own with a home, configuration and runtime folders of its own, a connection
// to look at windows through, the golden of the updater's ready screen, and where the programs' errors go.
struct QuietDesktop {
    QuietDesktop() {
        if (!server.Start(problem))
            return;
        display.emplace("DISPLAY", server.GetDisplayName().c_str());
        look = XOpenDisplay(server.GetDisplayName().c_str());
        if (!look || !ready || quiet < 0)
            problem = "no connection to the X server, no golden of the ready screen or no /dev/null";
    }
    ~QuietDesktop() {
        if (quiet >= 0)
            ::close(quiet);
        if (look)
            XCloseDisplay(look);
    }

    // `flashwell` started on the simulated KD25 in its normal mode, up to the window's pixels showing the
    // ready screen (the golden's, within the text tolerance). The caller ends the child.
    FirstFrame StartFlashwell() {
        WaitUntilGone("Flashwell");
        const auto start = Clock::now();
        const pid_t child = TestSupport::StartFlashwell("normal:1.0.0.5", "", quiet);
        return WaitForFirstFrame(look, child, "Flashwell", start, [&](::Window window) {
            const std::unique_ptr<Platform::Graphics::Image> picture =
                TestSupport::WindowPicture(look, window, 0, 0, 400, 311);
            return picture && TestSupport::LooksLike(*picture, *ready, TestSupport::kTextTolerance);
        });
    }

    // The reference: `xmessage` started with one line of text, up to its window showing the text. The caller
    // ends the child.
    FirstFrame StartXmessage() {
        const char* arguments[] = {xmessage.c_str(), "Firmware updater reference start", nullptr};
        WaitUntilGone("xmessage");
        const auto start = Clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(quiet, 2);
            ::execv(xmessage.c_str(), const_cast<char* const*>(arguments));
            ::_exit(127);
        }
        return WaitForFirstFrame(look, child, "xmessage", start, [&](::Window window) {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(look, window, &attributes))
                return false;
            const std::unique_ptr<Platform::Graphics::Image> picture =
                TestSupport::WindowPicture(look, window, 0, 0, attributes.width, attributes.height);
            return picture && HasContent(*picture);
        });
    }

    // A window of an ended process may stay on the server for a moment; the next start must not find it.
    void WaitUntilGone(const std::string& title) {
        TestSupport::WaitUntil([&] { return !TestSupport::FindShownWindow(look, title); }, 5s);
    }

    // Closes the program's window as its user would and waits for the program's end.
    void EndFlashwell(const FirstFrame& frame) {
        if (frame.window)
            TestSupport::SendWindowClose(look, frame.window);
        Reap(frame.child);
    }

    void EndXmessage(const FirstFrame& frame) {
        ::kill(frame.child, SIGTERM);
        Reap(frame.child);
    }

    // Why there are no figures of the reference; empty when there are.
    std::string NoReference(bool shown) const {
        if (xmessage.empty())
            return "no reference: xmessage (x11-utils) is not on the PATH";
        return shown ? std::string() : "no reference: an xmessage window did not show its text within 10 s";
    }

    TestSupport::XServer server;
    std::string problem;
    std::optional<TestSupport::ScopedEnvironment> display;
    const TestSupport::TemporaryFolder home;
    const TestSupport::ScopedEnvironment homeVariable{"HOME", home.Path().c_str()};
    const TestSupport::ScopedEnvironment config{"XDG_CONFIG_HOME", nullptr};
    const TestSupport::ScopedEnvironment data{"XDG_DATA_HOME", nullptr};
    const TestSupport::TemporaryFolder runtime;
    const TestSupport::ScopedEnvironment runtimeVariable{"XDG_RUNTIME_DIR", runtime.Path().c_str()};
    Display* look = nullptr;
    const std::unique_ptr<Platform::Graphics::Image> ready = TestSupport::ReadGolden("updater_s3_ready");
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::string xmessage = TestSupport::FindOnPath("xmessage");
};

// `flashwell` started until its window shows the ready screen, then closed. Beside the wall time, the
// process's CPU time (CPU_ms) and its peak resident memory by then (VmHWM). Each start is followed by one of
// the reference, `xmessage`, measured the same way (its figures, and the ratios of the program's to them);
// without it the label says so. Goals: at most 50 ms of CPU; wall time within 1.2 times xmessage's; under 40
// MB.
void BM_StartToFirstFrame(benchmark::State& state) {
    QuietDesktop desktop;
    if (!desktop.problem.empty()) {
        state.SkipWithError(desktop.problem.c_str());
        return;
    }
    // Sums over the starts, of the program's and of the reference's.
    double wall = 0, cpu = 0, referenceWall = 0, referenceCpu = 0;
    bool referenceShown = true;
    long peak = 0;
    for (auto _ : state) {
        const FirstFrame frame = desktop.StartFlashwell();
        state.SetIterationTime(frame.wall);
        cpu += frame.cpu;
        peak = std::max(peak, frame.peakKilobytes);
        desktop.EndFlashwell(frame);
        if (!frame.shown) {
            state.SkipWithError("the window did not show the ready screen within 10 s");
            break;
        }
        wall += frame.wall;
        if (!desktop.xmessage.empty()) {
            const FirstFrame measured = desktop.StartXmessage();
            desktop.EndXmessage(measured);
            referenceWall += measured.wall;
            referenceCpu += measured.cpu;
            referenceShown = referenceShown && measured.shown;
        }
    }
    const double starts = static_cast<double>(state.iterations());
    state.counters["CPU_ms"] = cpu * 1000 / starts;
    state.counters["VmHWM_MB"] = static_cast<double>(peak) / 1024;
    if (const std::string missing = desktop.NoReference(referenceShown); !missing.empty()) {
        state.SetLabel(missing);
    } else {
        state.counters["xmessage_ms"] = referenceWall * 1000 / starts;
        state.counters["xmessage_CPU_ms"] = referenceCpu * 1000 / starts;
        state.counters["wall_vs_xmessage"] = wall / referenceWall;
        state.counters["CPU_vs_xmessage"] = cpu / referenceCpu;
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The CPU a shown window takes over 10 s while nothing happens, in percent of one core, and its wake-ups per
// second, after a second to settle.
struct IdleFigures {
    double percentOfCore = 0;
    double wakeUpsPerSecond = 0;
};
IdleFigures MeasureIdle(pid_t child) {
    constexpr auto kSettle = 1s;
    constexpr auto kMeasured = 10s;
    std::this_thread::sleep_for(kSettle);
    const double cpu = CpuSeconds(child);
    const long switches = ContextSwitches(child);
    std::this_thread::sleep_for(kMeasured);
    const double seconds = std::chrono::duration<double>(kMeasured).count();
    return {(CpuSeconds(child) - cpu) / seconds * 100,
            static_cast<double>(ContextSwitches(child) - switches) / seconds};
}

// `flashwell`'s window on its ready screen with nothing happening, beside `xmessage`'s measured the same way.
// Goal: under 0.05 % of a core, no idle pass while no control has idle work.
void BM_IdleWindowCPU(benchmark::State& state) {
    QuietDesktop desktop;
    if (!desktop.problem.empty()) {
        state.SkipWithError(desktop.problem.c_str());
        return;
    }
    for (auto _ : state) {
        const FirstFrame frame = desktop.StartFlashwell();
        const IdleFigures program = frame.shown ? MeasureIdle(frame.child) : IdleFigures{};
        desktop.EndFlashwell(frame);
        if (!frame.shown) {
            state.SkipWithError("the window did not show the ready screen within 10 s");
            break;
        }
        state.counters["%core"] = program.percentOfCore;
        state.counters["wakeups_per_s"] = program.wakeUpsPerSecond;
        bool shown = false;
        if (!desktop.xmessage.empty()) {
            const FirstFrame reference = desktop.StartXmessage();
            const IdleFigures idle = reference.shown ? MeasureIdle(reference.child) : IdleFigures{};
            desktop.EndXmessage(reference);
            shown = reference.shown;
            if (shown) {
                state.counters["xmessage_%core"] = idle.percentOfCore;
                state.counters["xmessage_wakeups_per_s"] = idle.wakeUpsPerSecond;
            }
        }
        state.SetLabel(desktop.NoReference(shown));
    }
}
BENCHMARK(BM_IdleWindowCPU)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace OV::Testing
