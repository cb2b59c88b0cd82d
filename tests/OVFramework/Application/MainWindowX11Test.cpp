#include "tests/OVFramework/Application/MainWindowX11Fixture.h"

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
#include <utility>
// After the test framework: Xlib's macros would break its headers.
#include "tests/Support/XClient.h"

#include <X11/Xatom.h>

namespace OV::Testing {
namespace {

using Clock = std::chrono::steady_clock;

struct MainWindowX11Test : MainWindowX11Fixture {};

TEST_F(MainWindowX11Test, TheMainWindowIsTheMainControlsSizeAtTheOriginFixedWithTheProgramsClassAndIcon) {
    ScriptedProcess process(FactoryWithMainControl(true));
    const Ended ended = RunWith(process, [&](OSWindow& window) {
        const ::Window id = window.GetWindowId();
        EXPECT_EQ(Geometry(id), (std::array<int, 4>{0, 0, 400, 311}));
        XSizeHints hints{};
        long supplied = 0;
        EXPECT_TRUE(XGetWMNormalHints(look, id, &hints, &supplied));
        EXPECT_EQ((std::array<int, 4>{hints.min_width, hints.min_height, hints.max_width, hints.max_height}),
                  (std::array<int, 4>{400, 311, 400, 311}));
        XClassHint classHint{};
        if (XGetClassHint(look, id, &classHint)) {
            EXPECT_EQ(std::string(classHint.res_class), GetApplicationName().ToUTF8().GetBuffer());
            XFree(classHint.res_name);
            XFree(classHint.res_class);
        } else {
            ADD_FAILURE() << "no class";
        }
        // The icon in its two sizes: width, height and the pixels of each.
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(look, id, XInternAtom(look, "_NET_WM_ICON", False), 0, 4096, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data);
        const long* words = reinterpret_cast<const long*>(data);
        EXPECT_EQ(count, 2u + 16 * 16 + 2 + 32 * 32);
        if (count == 2u + 16 * 16 + 2 + 32 * 32) {
            EXPECT_EQ((std::array<long, 4>{words[0], words[1], words[258], words[259]}),
                      (std::array<long, 4>{16, 16, 32, 32}));
            EXPECT_NE(words[2 + 8 * 16 + 8] >> 24 & 0xFF, 0) << "the icon's middle is drawn";
        }
        if (data)
            XFree(data);
        return true;
    });
    EXPECT_EQ(ended.exitCode, 1) << ended.error;
    EXPECT_EQ(process.app->GetMainWindow(), nullptr);
}

// The main control's look is what the X server shows in the window, from corner to corner.
TEST_F(MainWindowX11Test, TheMainControlsLookIsWhatTheWindowShows) {
    ScriptedProcess process(FactoryWithMainControl(true, "0xFF2A7FD4"));
    const std::array<std::array<int, 2>, 5> points{{{0, 0}, {399, 0}, {200, 155}, {0, 310}, {399, 310}}};
    std::array<uint32_t, 5> shown{};
    const Ended ended = RunWith(process, [&](OSWindow& window) {
        for (size_t index = 0; index < points.size(); ++index)
            shown[index] =
                TestSupport::WindowPixel(look, window.GetWindowId(), points[index][0], points[index][1]);
        if (shown == std::array<uint32_t, 5>{0x2A7FD4, 0x2A7FD4, 0x2A7FD4, 0x2A7FD4, 0x2A7FD4})
            return true;
        process.app->LookAgainSoon();
        return false;
    });
    EXPECT_EQ(ended.exitCode, 1) << ended.error;
    EXPECT_EQ(shown, (std::array<uint32_t, 5>{0x2A7FD4, 0x2A7FD4, 0x2A7FD4, 0x2A7FD4, 0x2A7FD4}));
}

// The window manager's close (here the test's) ends the run keeping the place the window was moved to, and
// the next run opens there; a place beyond the screen is brought back onto it.
TEST_F(MainWindowX11Test, AClosedWindowsPlaceIsWhereTheNextRunOpensAndAPlaceBeyondTheScreenComesBack) {
    {
        ScriptedProcess process(FactoryWithMainControl(true));
        bool closed = false;
        const Ended ended = RunWith(process, [&](OSWindow& window) {
            if (!closed) {
                XMoveWindow(look, window.GetWindowId(), 50, 60);
                TestSupport::SendWindowClose(look, window.GetWindowId());
                closed = true;
            }
            return false;
        });
        EXPECT_EQ(ended.exitCode, 1) << ended.error;
        const std::optional<WindowPlacement> placement = StoredPlacement(process);
        ASSERT_TRUE(placement);
        EXPECT_EQ(placement->normal, (RectT<int32_t>{50, 60, 400, 311}));
    }
    {
        ScriptedProcess next(FactoryWithMainControl(true));
        RunWith(next, [&](OSWindow& window) {
            EXPECT_EQ(Geometry(window.GetWindowId()), (std::array<int, 4>{50, 60, 400, 311}));
            return true;
        });
    }
    {
        ScriptedProcess beyond(FactoryWithMainControl(true));
        WindowPlacement placement;
        placement.normal = {2000, 900, 400, 311};
        placement.showCommand = 1;
        ASSERT_TRUE(beyond.app->WriteProfileBinary(GetApplicationName().ToUTF8().GetBuffer(), "WP",
                                                   placement.ToBytes()));
        RunWith(beyond, [&](OSWindow& window) {
            EXPECT_EQ(Geometry(window.GetWindowId()), (std::array<int, 4>{624, 457, 400, 311}));
            return true;
        });
    }
}

// A later start's hand-over brings the main window back from the icon and above the window covering it.
TEST_F(MainWindowX11Test, AHandOverBringsTheWindowBackOnTop) {
    ScriptedProcess process(FactoryWithMainControl(true));
    const ::Window cover = XCreateSimpleWindow(look, DefaultRootWindow(look), 0, 0, 500, 400, 0, 0, 0);
    RunWith(process, [&](OSWindow& window) {
        const ::Window id = window.GetWindowId();
        XMapRaised(look, cover);
        window.Show(Platform::Window::SW_MINIMIZE);
        // The window manager's part of the minimizing.
        XUnmapWindow(look, id);
        XSync(look, False);
        window.TakeHandOver(UTF8String("flashwell"));
        SyncRun(*process.app);
        XWindowAttributes attributes{};
        XGetWindowAttributes(look, id, &attributes);
        EXPECT_EQ(attributes.map_state, IsViewable);
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(look, DefaultRootWindow(look), &root, &parent, &children, &count);
        EXPECT_TRUE(count > 0 && children[count - 1] == id) << "the top window";
        if (children)
            XFree(children);
        EXPECT_FALSE(window.IsMinimized());
        return true;
    });
    XDestroyWindow(look, cover);
    XSync(look, False);
}

// The main window destroyed behind the application's back: by its own loop, the application's destroy at the
// end (here on the exit requested at once) is the second, which is logged, and the run ends by its normal
// path; by another client, the run ends by its exit path as when the display goes away, with that exit code,
// one line and no X error about the window that is gone. No placement is kept either way, as the window's
// place is no longer known.
TEST_F(MainWindowX11Test, AMainWindowDestroyedBehindTheApplicationsBackEndsTheRunWithoutAPlacement) {
    const struct {
        const char* by;
        std::function<void(ScriptedProcess&, OSWindow&)> destroy;
        bool endsItself;
        int exitCode;
        const char* logged;
        bool noXError;
    } cases[] = {
        {"its own loop",
         [](ScriptedProcess& process, OSWindow& window) {
             process.app->GetMessageLoop().DestroyWindow(window.GetWindowId());
         },
         false, 1, "is destroyed already", false},
        {"another client",
         [this](ScriptedProcess&, OSWindow& window) {
             XDestroyWindow(look, window.GetWindowId());
             XSync(look, False);
         },
         true, 11, "was destroyed by another X client", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.by);
        ScriptedProcess process(FactoryWithMainControl(true));
        bool destroyed = false;
        const Ended ended = RunWith(process, [&](OSWindow& window) {
            if (!std::exchange(destroyed, true))
                row.destroy(process, window);
            return !row.endsItself;
        });
        EXPECT_EQ(ended.exitCode, row.exitCode) << ended.error;
        EXPECT_NE(ended.error.find(row.logged), std::string::npos) << ended.error;
        if (row.noXError) {
            EXPECT_EQ(ended.error.find("X error"), std::string::npos) << ended.error;
        }
        EXPECT_EQ(process.app->calls.back(), "shutdown");
        EXPECT_EQ(process.app->GetMainWindow(), nullptr);
        EXPECT_FALSE(StoredPlacement(process));
    }
}

// The X server ends while the window runs, in the last idle pass before the loop would sleep with no timer
// running: the process is not ended inside Xlib, the run ends by its exit path with the exit code of a run
// whose display went away (instead of sleeping on without a window), and no placement is kept.
TEST_F(MainWindowX11Test, AnXServerThatEndsDuringTheRunEndsItByTheExitPath) {
    TestSupport::XServer server;
    std::string reason;
    if (!server.Start(reason))
        GTEST_SKIP() << reason;
    XCloseDisplay(look);
    look = nullptr;
    Use(server.GetDisplayName());
    XCloseDisplay(look);
    look = nullptr;
    ScriptedProcess process(FactoryWithMainControl(true));
    bool stopped = false;
    const Ended ended = RunWith(process, [&](OSWindow& window) {
        if (window.IsActive() && !std::exchange(stopped, true))
            server.Stop();
        return false;
    });
    EXPECT_EQ(ended.exitCode, 11) << ended.error;
    EXPECT_EQ(process.app->calls.back(), "shutdown");
    EXPECT_EQ(process.app->GetMainWindow(), nullptr);
    EXPECT_FALSE(StoredPlacement(process));
}

} // namespace
} // namespace OV::Testing
