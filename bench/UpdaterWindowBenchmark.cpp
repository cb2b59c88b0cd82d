#include "tests/FirmwareUpdater/Panel/FlashwellRun.h"
#include "tests/FirmwareUpdater/UI/MainWindowBed.h"
#include "tests/Support/Golden.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/XServer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

// After the other headers: Xlib's macros would break them.
#include "tests/Support/XClient.h"

namespace OV::Testing {
namespace {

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

// The peak resident memory of the process so far, in kB; 0 when it cannot be read.
long PeakResidentKilobytes(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// The process's CPU time so far, all its threads, in seconds; 0 when it cannot be read.
double CpuSeconds(pid_t process) {
    clockid_t clock{};
    timespec time{};
    if (::clock_getcpuclockid(process, &clock) != 0 || ::clock_gettime(clock, &time) != 0)
        return 0;
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// Whether the picture shows more than one colour: a window that has drawn its text.
bool HasContent(const Platform::Graphics::Image& picture) {
    const uint32_t* pixels = picture.GetPixels();
    const size_t count = static_cast<size_t>(picture.GetWidth()) * static_cast<size_t>(picture.GetHeight());
    return std::find_if(pixels, pixels + count, [&](uint32_t pixel) { return pixel != pixels[0]; }) !=
           pixels + count;
}

// The program on the PATH, by its name; empty when there is none.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
        const size_t end = std::min(rest.find(':'), rest.size());
        const std::string candidate = std::string(rest.substr(0, end)) + "/" + name;
        if (!candidate.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return {};
}

// One start up to the first frame: its wall and CPU time, and the process's peak resident memory then.
struct FirstFrame {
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
    while (!frame.shown && Clock::now() - start < 10s) {
        frame.window = frame.window ? frame.window : TestSupport::FindShownWindow(look, title);
        frame.shown = frame.window && shown(frame.window);
    }
    frame.wall = std::chrono::duration<double>(Clock::now() - start).count();
    frame.cpu = CpuSeconds(child);
    frame.peakKilobytes = PeakResidentKilobytes(child);
    return frame;
}

// Waits for the child's end, killing it after 5 s.
void Reap(pid_t child) {
    const auto closing = Clock::now();
    while (::waitpid(child, nullptr, WNOHANG) != child) {
        if (Clock::now() - closing > 5s)
            ::kill(child, SIGKILL);
        std::this_thread::sleep_for(1ms);
    }
}

// The reference: `xmessage` started with one line of text until its window shows the text, then ended.
FirstFrame StartXmessage(Display* look, const std::string& program, int quiet) {
    const char* arguments[] = {program.c_str(), "Firmware updater reference start", nullptr};
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(quiet, 2);
        ::execv(program.c_str(), const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    const FirstFrame frame = WaitForFirstFrame(look, child, "xmessage", start, [&](::Window window) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(look, window, &attributes))
            return false;
        const std::unique_ptr<Platform::Graphics::Image> picture =
            TestSupport::WindowPicture(look, window, 0, 0, attributes.width, attributes.height);
        return picture && HasContent(*picture);
    });
    ::kill(child, SIGTERM);
    Reap(child);
    return frame;
}

// `flashwell` started on an X server of its own, the simulated KD25 in its normal mode, until the window's
// pixels show the ready screen (the golden's, within the text tolerance); then closed. Beside the wall time,
// the process's CPU time (CPU_ms) and its peak resident memory by then (VmHWM). Each start is followed by one
// of the reference, `xmessage`, measured the same way (its figures, and the ratios of the program's to them);
// without it the label says so. Goals: at most 50 ms of CPU; wall time within 1.2 times xmessage's; under 40
// MB.
void BM_StartToFirstFrame(benchmark::State& state) {
    TestSupport::XServer server;
    std::string reason;
    if (!server.Start(reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    const TestSupport::ScopedEnvironment display("DISPLAY", server.GetDisplayName().c_str());
    const TestSupport::TemporaryFolder home;
    const TestSupport::ScopedEnvironment homeVariable("HOME", home.Path().c_str());
    const TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    const TestSupport::ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    const TestSupport::TemporaryFolder runtime;
    const TestSupport::ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime.Path().c_str());
    Display* look = XOpenDisplay(server.GetDisplayName().c_str());
    const std::unique_ptr<Platform::Graphics::Image> ready = TestSupport::ReadGolden("updater_s3_ready");
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (!look || !ready || quiet < 0) {
        state.SkipWithError("no connection to the X server, no golden of the ready screen or no /dev/null");
        return;
    }
    const std::string xmessage = FindOnPath("xmessage");
    FirstFrame total, reference;
    reference.shown = true;
    long peak = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const pid_t child = TestSupport::StartFlashwell("normal:1.0.0.5", "", quiet);
        const FirstFrame frame = WaitForFirstFrame(look, child, "Flashwell", start, [&](::Window window) {
            const std::unique_ptr<Platform::Graphics::Image> picture =
                TestSupport::WindowPicture(look, window, 0, 0, 400, 311);
            return picture && TestSupport::LooksLike(*picture, *ready, TestSupport::kTextTolerance);
        });
        state.SetIterationTime(frame.wall);
        total.cpu += frame.cpu;
        peak = std::max(peak, frame.peakKilobytes);
        if (frame.window)
            TestSupport::SendWindowClose(look, frame.window);
        Reap(child);
        if (!frame.shown) {
            state.SkipWithError("the window did not show the ready screen within 10 s");
            break;
        }
        total.wall += frame.wall;
        if (!xmessage.empty()) {
            const FirstFrame measured = StartXmessage(look, xmessage, quiet);
            reference.wall += measured.wall;
            reference.cpu += measured.cpu;
            reference.shown = reference.shown && measured.shown;
        }
    }
    const double starts = static_cast<double>(state.iterations());
    state.counters["CPU_ms"] = total.cpu * 1000 / starts;
    state.counters["VmHWM_MB"] = static_cast<double>(peak) / 1024;
    if (xmessage.empty()) {
        state.SetLabel("no reference: xmessage (x11-utils) is not on the PATH");
    } else if (!reference.shown) {
        state.SetLabel("no reference: an xmessage window did not show its text within 10 s");
    } else {
        state.counters["xmessage_ms"] = reference.wall * 1000 / starts;
        state.counters["xmessage_CPU_ms"] = reference.cpu * 1000 / starts;
        state.counters["wall_vs_xmessage"] = total.wall / reference.wall;
        state.counters["CPU_vs_xmessage"] = total.cpu / reference.cpu;
    }
    ::close(quiet);
    XCloseDisplay(look);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace OV::Testing
