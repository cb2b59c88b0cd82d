#include "tests/FirmwareUpdater/Panel/FlashwellRun.h"
#include "tests/FirmwareUpdater/UI/MainWindowBed.h"
#include "tests/Support/Golden.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/XServer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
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

// `flashwell` started on an X server of its own, the simulated KD25 in its normal mode, until the window's
// pixels show the ready screen (the golden's, within the text tolerance); then closed. Goals: under 150 ms
// to the first frame; the process's peak resident memory by then (VmHWM) under 40 MB.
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
    long peak = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const pid_t child = TestSupport::StartFlashwell("normal:1.0.0.5", "", quiet);
        ::Window window = 0;
        bool shown = false;
        while (!shown && Clock::now() - start < 10s) {
            window = window ? window : TestSupport::FindShownWindow(look, "Flashwell");
            const std::unique_ptr<Platform::Graphics::Image> picture =
                window ? TestSupport::WindowPicture(look, window, 0, 0, 400, 311) : nullptr;
            shown = picture && TestSupport::LooksLike(*picture, *ready, TestSupport::kTextTolerance);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        peak = std::max(peak, PeakResidentKilobytes(child));
        if (window)
            TestSupport::SendWindowClose(look, window);
        const auto closing = Clock::now();
        while (::waitpid(child, nullptr, WNOHANG) != child) {
            if (Clock::now() - closing > 5s)
                ::kill(child, SIGKILL);
            std::this_thread::sleep_for(1ms);
        }
        if (!shown) {
            state.SkipWithError("the window did not show the ready screen within 10 s");
            break;
        }
    }
    state.counters["VmHWM_MB"] = static_cast<double>(peak) / 1024;
    ::close(quiet);
    XCloseDisplay(look);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace OV::Testing
