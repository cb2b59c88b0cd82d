#pragma once

#include "Platform/Window/Log.h"
#include "Platform/Window/MessageLoop.h"
#include "Platform/Window/X11WindowSystem.h"
#include "tests/Platform/Window/Recorder.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/XServer.h"

#include <chrono>
#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Status, Bool) would break its headers.
#include "tests/Support/XClient.h"

namespace Platform::Window {

using Clock = std::chrono::steady_clock;

// The window system's log lines go into the vector while this lives, however the test leaves its scope.
class ScopedLogSink {
public:
    explicit ScopedLogSink(std::vector<std::string>& lines) {
        SetLogSink([&lines](const std::string& line) { lines.push_back(line); });
    }
    ~ScopedLogSink() { SetLogSink(nullptr); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;
};

// A window of the shape of the updater's main window on the tests' X server, looked at from a connection of
// the test's own.
struct X11Test : testing::Test {
    std::string displayName;
    std::unique_ptr<X11WindowSystem> system;
    std::unique_ptr<MessageLoop> loop;
    Display* look = nullptr;
    Recorder handler;
    std::vector<std::string> log;

    void SetUp() override { OpenShared(24); }
    // Opens the tests' shared server of that screen depth; skips the test where none can be started.
    void OpenShared(int depth) {
        std::string reason;
        TestSupport::XServer* server = TestSupport::SharedXServer(reason, depth);
        if (!server)
            GTEST_SKIP() << reason;
        Open(server->GetDisplayName());
    }
    void Open(const std::string& name) {
        displayName = name;
        SetLogSink([this](const std::string& line) { log.push_back(line); });
        system = std::make_unique<X11WindowSystem>(name);
        loop = std::make_unique<MessageLoop>(*system);
        look = XOpenDisplay(name.c_str());
        ASSERT_NE(look, nullptr);
    }
    void TearDown() override {
        loop.reset();
        system.reset();
        if (look)
            XCloseDisplay(look);
        SetLogSink(nullptr);
    }

    WindowId MakeMainWindow() {
        const WindowId window =
            system->CreateWindow({"Flashwell", "Tandrel", {0, 0, 400, 311}, 0x00CA0000, 0, false, true});
        loop->AddWindow(window, handler);
        system->Show(window, SW_SHOW);
        SyncSystem(window);
        return window;
    }
    // Sends the window system's requests and waits for them: the test's own connection then finds the windows
    // it made, and asks nothing that fails for a window the server has not seen yet.
    void SyncSystem(WindowId window) {
        XSync(static_cast<Display*>(system->GetDrawingTarget(window).display), False);
    }
    // Runs the loop until the condition holds, looking every 10 ms; false when the patience ran out.
    bool RunUntil(WindowId window, const std::function<bool()>& done) {
        const auto deadline = Clock::now() + TestSupport::kPatience;
        loop->SetTimer(window, 99, 10);
        loop->Run([&](int) {
            if (done() || Clock::now() > deadline)
                loop->PostQuit(0);
            return false;
        });
        loop->KillTimer(window, 99);
        return done();
    }
    bool IsMapped(WindowId window) { return TestSupport::IsShown(look, window); }
    bool Logged(const std::string& text) const {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& line) { return line.find(text) != line.npos; });
    }
    uint32_t PixelAt(WindowId window, int x, int y) { return TestSupport::WindowPixel(look, window, x, y); }
    // Whether the first window lies above the second among the root's children.
    bool IsAbove(::Window upper, ::Window lower) { return TestSupport::IsAbove(look, upper, lower); }
};

} // namespace Platform::Window
