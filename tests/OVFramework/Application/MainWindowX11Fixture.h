#pragma once

#include "OVFramework/Application/ApplicationName.h"
#include "OVFramework/Window/OSWindow.h"
#include "OVFramework/Window/WindowPlacement.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/ScriptedProcess.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/XServer.h"

#include <array>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
// After the test framework: Xlib's macros would break its headers.
#include "tests/Support/XClient.h"

namespace OV::Testing {

// The whole run of the main window on the tests' X server, the window looked at from a connection of the
// test's own while the run's idle passes go on. The main control is a test control of the updater's layout.
struct MainWindowX11Fixture : testing::Test {
    TestSupport::TemporaryFolder home;
    TestSupport::ScopedEnvironment config{"XDG_CONFIG_HOME", home.Path().c_str()};
    std::optional<TestSupport::ScopedEnvironment> display;
    Display* look = nullptr;

    void SetUp() override {
        std::string reason;
        TestSupport::XServer* server = TestSupport::SharedXServer(reason);
        if (!server)
            GTEST_SKIP() << reason;
        Use(server->GetDisplayName());
    }
    void TearDown() override {
        if (look)
            XCloseDisplay(look);
    }
    void Use(const std::string& name) {
        display.emplace("DISPLAY", name.c_str());
        look = XOpenDisplay(name.c_str());
        ASSERT_NE(look, nullptr);
    }

    // A run whose step is called at each idle period's first pass with the main window, until it says the
    // run may end; then, or when the patience ran out, the exit is requested. Idle periods come as the
    // program has them: a step that waits for the X server asks for the next (ScriptedApp::LookAgainSoon).
    Ended RunWith(ScriptedProcess& process, const std::function<bool(OSWindow&)>& step) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + TestSupport::kPatience;
        bool ending = false;
        process.app->onFirstPass = [&] {
            OSWindow* window = process.app->GetMainWindow();
            if (ending || !window)
                return;
            SyncRun(*process.app);
            if (step(*window) || Clock::now() > deadline) {
                ending = true;
                Post(u"NID_APP_EXIT_REQ");
            }
        };
        return RunProcess(process);
    }
    // What the run asked of the server is there before the test looks; nothing once the server is gone.
    static void SyncRun(LApplicationBase& app) {
        const OSWindow* window = app.GetMainWindow();
        const Platform::Window::DrawingTarget target =
            app.GetMessageLoop().GetSystem().GetDrawingTarget(window->GetWindowId());
        if (target.display)
            XSync(static_cast<Display*>(target.display), False);
    }
    std::array<int, 4> Geometry(::Window window) {
        ::Window root = 0;
        int x = -1, y = -1;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(look, window, &root, &x, &y, &width, &height, &border, &depth);
        return {x, y, static_cast<int>(width), static_cast<int>(height)};
    }
    std::optional<WindowPlacement> StoredPlacement(ScriptedProcess& process) {
        const auto bytes = process.app->GetProfileBinary(GetApplicationName().ToUTF8().GetBuffer(), "WP");
        return bytes ? WindowPlacement::FromBytes(*bytes) : std::nullopt;
    }
};

} // namespace OV::Testing
