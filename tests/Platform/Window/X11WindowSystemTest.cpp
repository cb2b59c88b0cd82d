#include "Platform/Window/X11WindowSystem.h"
#include "Platform/Graphics/LostDisplays.h"
#include "Platform/Graphics/WindowPresenter.h"
#include "Platform/Shell/Dialog.h"
#include "Platform/Shell/HostName.h"
#include "Platform/Window/Log.h"
#include "Platform/Window/MessageLoop.h"
#include "tests/Platform/Window/X11Fixture.h"
#include "tests/Support/TemporaryFolder.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include <unistd.h>

namespace Platform::Window {
namespace {

// Without a window no display is opened: the wait is for the wake-up alone, and without one it would last for
// ever (the tests' watchdog fails a wait that never ends). Wake-ups from another thread end the wait, whether
// they came before the wait began (one or several) or during it.
TEST(X11WakeTest, AWakeEndsTheWaitUnderWayOrTheNextOne) {
    X11WindowSystem system;
    system.Wake();
    system.Wake();
    system.Wait(-1, {});
    std::jthread waker([&] { system.Wake(); });
    system.Wait(-1, {});
}

TEST_F(X11Test, TheMainWindowIsShownFixedInSizeWithItsClassAndTakesTheFocus) {
    const WindowId window = MakeMainWindow();
    ASSERT_TRUE(RunUntil(window, [&] { return IsMapped(window) && system->HasFocus(window); }));
    EXPECT_TRUE(handler.Got(WM_SETFOCUS));

    ::Window root = 0;
    int x = -1, y = -1;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(look, window, &root, &x, &y, &width, &height, &border, &depth);
    EXPECT_EQ((std::array<int, 4>{x, y, int(width), int(height)}), (std::array<int, 4>{0, 0, 400, 311}));
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(look, window, &hints, &supplied));
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ((std::array<int, 4>{hints.min_width, hints.min_height, hints.max_width, hints.max_height}),
              (std::array<int, 4>{400, 311, 400, 311}));
    EXPECT_EQ(hints.win_gravity, StaticGravity);
    XClassHint classHint{};
    ASSERT_TRUE(XGetClassHint(look, window, &classHint));
    EXPECT_STREQ(classHint.res_class, "Flashwell");
    XFree(classHint.res_name);
    XFree(classHint.res_class);
    char* title = nullptr;
    ASSERT_TRUE(XFetchName(look, window, &title));
    EXPECT_STREQ(title, "Tandrel");
    XFree(title);
}

// A window that the window manager brings back from minimized leaves the focus to it, which may give it to a
// dialog above the window; a window shown for the first time takes it.
TEST_F(X11Test, AWindowBroughtBackFromMinimizedLeavesTheFocusToTheWindowManager) {
    const WindowId window = MakeMainWindow();
    ASSERT_TRUE(RunUntil(window, [&] { return IsMapped(window) && system->HasFocus(window); }));
    // As a window manager minimizes a window and brings it back.
    XUnmapWindow(look, window);
    XFlush(look);
    ASSERT_TRUE(RunUntil(window, [&] { return system->IsMinimized(window) && !system->HasFocus(window); }));
    XMapWindow(look, window);
    XFlush(look);
    ASSERT_TRUE(RunUntil(window, [&] { return !system->IsMinimized(window); }));
    SyncSystem(window);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(look, &focus, &revert);
    EXPECT_NE(focus, static_cast<::Window>(window));
}

// The main window on a server of its own screen depth: 24 bits take the surface's pixels as they lie, 16 and
// 30 bits through a drawing surface of the window.
struct X11DepthTest : X11Test, testing::WithParamInterface<int> {
    void SetUp() override { OpenShared(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Depths, X11DepthTest, testing::Values(24, 16, 30),
                         testing::PrintToStringParamName());

TEST_P(X11DepthTest, ThePresenterShowsOnlyTheDirtyAreasOfTheSurface) {
    const WindowId window = MakeMainWindow();
    ASSERT_TRUE(RunUntil(window, [&] { return IsMapped(window); }));
    const DrawingTarget target = system->GetDrawingTarget(window);
    Graphics::WindowPresenter presenter(target.display, target.drawable, target.visual);
    Graphics::Surface surface(400, 311);
    surface.FillRect({0, 0, 400, 311}, 0xFFFF0000);
    const Graphics::Rect whole{0, 0, 400, 311};
    presenter.Present(surface, {&whole, 1});
    system->Flush();
    XSync(static_cast<Display*>(target.display), False);

    // A marker drawn on the window by someone else, outside the area presented next.
    GC gc = XCreateGC(look, window, 0, nullptr);
    XSetForeground(look, gc, TestSupport::ScreenPixel(look, 0x0000FF));
    XFillRectangle(look, window, gc, 100, 100, 5, 5);
    XFreeGC(look, gc);
    XSync(look, False);

    surface.FillRect(whole, 0xFF00FF00);
    const Graphics::Rect dirty{10, 10, 20, 20};
    presenter.Present(surface, {&dirty, 1});
    system->Flush();
    XSync(static_cast<Display*>(target.display), False);

    EXPECT_EQ(PixelAt(window, 15, 15), 0x00FF00u);
    EXPECT_EQ(PixelAt(window, 29, 29), 0x00FF00u);
    EXPECT_EQ(PixelAt(window, 30, 30), 0xFF0000u);
    EXPECT_EQ(PixelAt(window, 9, 9), 0xFF0000u);
    EXPECT_EQ(PixelAt(window, 102, 102), 0x0000FFu);
}

// An event that a round trip has read off the connection into Xlib's queue, where the socket no longer shows
// it, ends the wait at once: the loop must not sleep on events it already holds.
TEST_F(X11Test, AnEventAlreadyReadOffTheConnectionEndsTheWaitAtOnce) {
    const WindowId window = MakeMainWindow();
    ASSERT_TRUE(RunUntil(window, [&] { return IsMapped(window); }));
    auto* display = static_cast<Display*>(system->GetDrawingTarget(window).display);
    XEvent note{};
    note.xclient.type = ClientMessage;
    note.xclient.window = window;
    note.xclient.message_type = XInternAtom(look, "OV_TEST_NOTE", False);
    note.xclient.format = 32;
    XSendEvent(look, window, False, 0, &note);
    XSync(look, False);
    // The round trip of the window system's connection takes the note along with its reply.
    XSync(display, False);
    ASSERT_GT(XEventsQueued(display, QueuedAlready), 0);
    // Nothing else comes: a wait that sleeps on the socket lasts its whole timeout.
    const auto start = Clock::now();
    system->Wait(10000, {});
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

TEST_F(X11Test, AnIdleTickSendsNoRequest) {
    const WindowId window = MakeMainWindow();
    ASSERT_TRUE(RunUntil(window, [&] { return IsMapped(window) && system->HasFocus(window); }));
    Display* display = static_cast<Display*>(system->GetDrawingTarget(window).display);
    loop->SetTimer(window, 1, 33);
    const auto deadline = Clock::now() + TestSupport::kPatience;
    int ticks = 0;
    unsigned long before = 0;
    unsigned long after = 0;
    loop->Run([&](int count) {
        if (count == 0 && ++ticks == 5)
            before = XNextRequest(display);
        if (ticks == 35 || Clock::now() > deadline) {
            after = XNextRequest(display);
            loop->PostQuit(0);
        }
        return false;
    });
    ASSERT_EQ(ticks, 35);
    EXPECT_EQ(after, before);
}

TEST_F(X11Test, MovesAndTheCloseOfTheWindowManagerReachTheWindowAsMessages) {
    const WindowId window = MakeMainWindow();
    ASSERT_TRUE(RunUntil(window, [&] { return IsMapped(window); }));
    system->SetClientArea(window, {50, 60, 400, 311});
    ASSERT_TRUE(RunUntil(window, [&] { return handler.Got(WM_MOVE); }));
    EXPECT_EQ(system->GetClientArea(window), (Rect{50, 60, 400, 311}));

    TestSupport::SendWindowClose(look, window);
    ASSERT_TRUE(RunUntil(window, [&] { return handler.Got(WM_SYSCOMMAND); }));
    const auto found = std::find_if(handler.messages.begin(), handler.messages.end(),
                                    [](const Message& m) { return m.id == WM_SYSCOMMAND; });
    EXPECT_EQ(found->wParam, SC_CLOSE);
}

TEST_F(X11Test, XErrorsAndADoubleDestroyAreLoggedAndTheProgramGoesOn) {
    const WindowId window = MakeMainWindow();
    ASSERT_TRUE(RunUntil(window, [&] { return IsMapped(window); }));
    // A request about a window that nobody made fails on the server.
    auto* display = static_cast<Display*>(system->GetDrawingTarget(window).display);
    const XID unknown = XAllocID(display);
    XMapWindow(display, unknown);
    ASSERT_TRUE(RunUntil(window, [&] { return Logged("BadWindow"); }));
    char resource[24];
    std::snprintf(resource, sizeof resource, "0x%lx", static_cast<unsigned long>(unknown));
    EXPECT_TRUE(Logged(resource)) << testing::PrintToString(log);
    EXPECT_FALSE(system->IsGone());

    log.clear();
    loop->DestroyWindow(window);
    loop->DestroyWindow(window);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("destroyed already"), std::string::npos) << log[0];
    XSync(display, False);
    EXPECT_FALSE(IsMapped(window));
}

// Another program's window (the test's, naming a process) goes above the main window when its process is
// raised: only a window that names the process and this machine, and that is shown or that the window manager
// keeps minimized, which is shown again; not one that the window manager let go or that was never shown.
TEST_F(X11Test, AProcessIsRaisedByItsShownOrMinimizedWindowsThatNameItAndThisMachine) {
    const WindowId window = MakeMainWindow();
    ASSERT_TRUE(RunUntil(window, [&] { return IsMapped(window); }));
    const std::string host = Platform::Shell::HostName();
    struct Case {
        const char* what;
        const char* machine;
        bool shown;
        // What the window manager then did to the window, as its WM_STATE tells; none: nothing.
        std::optional<long> managerState;
        bool raised;
    };
    const Case cases[] = {
        {"shown on this machine", host.c_str(), true, std::nullopt, true},
        {"minimized", host.c_str(), true, IconicState, true},
        {"of another machine", "elsewhere", true, std::nullopt, false},
        {"without a machine", nullptr, true, std::nullopt, false},
        {"let go by the window manager", host.c_str(), true, WithdrawnState, false},
        {"never shown", host.c_str(), false, std::nullopt, false},
    };
    // Neither this process nor its group, whose windows would count too.
    const long kProcess = std::max<long>(::getpid(), ::getpgrp()) + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ::Window other = TestSupport::MakeWindowOfProcess(look, kProcess, c.machine, c.shown);
        if (c.managerState)
            TestSupport::SetWindowManagerState(look, other, *c.managerState);
        XRaiseWindow(look, window);
        XSync(look, False);
        ASSERT_TRUE(IsAbove(window, other));
        const bool mappedBefore = IsMapped(other);

        EXPECT_EQ(system->BringProcessToTop(kProcess), c.raised);
        EXPECT_FALSE(system->BringProcessToTop(kProcess + 1)) << "a process without windows";
        SyncSystem(window);
        EXPECT_EQ(IsAbove(other, window), c.raised);
        EXPECT_EQ(IsMapped(other), mappedBefore || c.raised);
        XDestroyWindow(look, other);
        XSync(look, False);
    }
    EXPECT_TRUE(log.empty()) << testing::PrintToString(log);
}

// The desktop's dialogs that a test starts: a stand-in client that sets nothing on its window (no process,
// no owner, no hint), the same run by a script as the script's child, and the real xmessage.
enum class DialogProgram { StandIn, StandInRunByAScript, Xmessage };

struct X11DialogTest : X11Test, testing::WithParamInterface<DialogProgram> {};

INSTANTIATE_TEST_SUITE_P(Programs, X11DialogTest,
                         testing::Values(DialogProgram::StandIn, DialogProgram::StandInRunByAScript,
                                         DialogProgram::Xmessage),
                         [](const testing::TestParamInfo<DialogProgram>& info) {
                             return info.param == DialogProgram::StandIn               ? "StandIn"
                                    : info.param == DialogProgram::StandInRunByAScript ? "StandInRunByAScript"
                                                                                       : "Xmessage";
                         });

// While the window's loop waits for the desktop's dialog, the dialog's window is the window's
// (WM_TRANSIENT_FOR), which a window manager keeps above it, whatever the dialog program sets; the window,
// brought above the dialog as a window manager does when it is clicked, raises the dialog again at the
// click. The user, on a thread of its own, ends the dialog last.
TEST_P(X11DialogTest, TheDialogsWindowIsTheWindowsAndAClickOnTheWindowRaisesIt) {
    const WindowId window = MakeMainWindow();
    // The focus it takes once shown raises a dialog too: it comes before the dialog does.
    ASSERT_TRUE(RunUntil(window, [&] { return IsMapped(window) && handler.Got(WM_SETFOCUS); }));
    const TestSupport::TemporaryFolder place;
    const std::string noted = place / "shown";
    const char* const title = "Flashwell dialog";
    std::vector<std::string> arguments{STAND_IN_DIALOG, displayName, noted};
    if (GetParam() == DialogProgram::StandInRunByAScript) {
        TestSupport::WriteProgramFile(place / "dialog",
                                      std::string("#!/bin/sh\n'") + STAND_IN_DIALOG + "' \"$@\"\n");
        arguments[0] = place / "dialog";
    } else if (GetParam() == DialogProgram::Xmessage) {
        arguments = {"xmessage", "-display", displayName, "-title", title, "A message"};
    }
    Platform::Shell::Dialog dialog;
    int error = 0;
    if (!dialog.Start(arguments, -1, -1, error) && error == ENOENT && GetParam() == DialogProgram::Xmessage)
        GTEST_SKIP() << "xmessage (Debian package x11-utils) is not installed";
    ASSERT_GT(dialog.GetProcess(), 0) << std::strerror(error);
    const pid_t process = dialog.GetProcess();

    ::Window box = 0;
    ::Window owner = 0;
    bool buried = false;
    bool raised = false;
    std::jthread user([&] {
        const auto shown = [&] {
            if (GetParam() == DialogProgram::Xmessage)
                box = TestSupport::FindShownWindow(look, title);
            else if (const std::string id = TestSupport::ReadFileText(noted); !id.empty())
                box = std::stoul(id);
            return box != 0;
        };
        if (TestSupport::WaitUntil(shown)) {
            TestSupport::WaitUntil([&] {
                return XGetTransientForHint(look, box, &owner) && owner == static_cast<::Window>(window);
            });
            // The dialog program may still raise its window as it settles.
            buried = TestSupport::WaitUntil([&] {
                XRaiseWindow(look, window);
                XSync(look, False);
                return IsAbove(window, box);
            });
            XTestFakeMotionEvent(look, DefaultScreen(look), 200, 150, CurrentTime);
            XTestFakeButtonEvent(look, 1, True, CurrentTime);
            XTestFakeButtonEvent(look, 1, False, CurrentTime);
            XTestFakeMotionEvent(look, DefaultScreen(look), 1000, 700, CurrentTime);
            XSync(look, False);
            raised = TestSupport::WaitUntil([&] { return IsAbove(box, window); });
        }
        ::kill(-process, SIGTERM);
    });
    EXPECT_TRUE(loop->RunDialog(window, dialog.GetEndDescriptor(), process, [] { return true; }));
    user.join();
    dialog.Finish();
    ASSERT_NE(box, 0u) << "the dialog's window was not shown";
    EXPECT_EQ(owner, static_cast<::Window>(window)) << "the dialog's window is not the window's";
    ASSERT_TRUE(buried);
    EXPECT_TRUE(raised) << "the click on the window did not raise the dialog";
    EXPECT_TRUE(log.empty()) << testing::PrintToString(log);
}

TEST_F(X11Test, TheWorkAreaAndTheFrameComeFromTheDesktopsHints) {
    const WindowId window = MakeMainWindow();
    EXPECT_EQ(system->GetWorkArea(), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(system->GetDesktopArea(), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(system->GetFrameExtents(window), FrameExtents{});

    const Atom workArea = XInternAtom(look, "_NET_WORKAREA", False);
    long area[4] = {0, 24, 1024, 744};
    XChangeProperty(look, DefaultRootWindow(look), workArea, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(area), 4);
    long frame[4] = {1, 2, 3, 4};
    XChangeProperty(look, window, XInternAtom(look, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(frame), 4);
    XSync(look, False);
    EXPECT_EQ(system->GetWorkArea(), (Rect{0, 24, 1024, 744}));
    EXPECT_EQ(system->GetFrameExtents(window), (FrameExtents{1, 2, 3, 4}));
    XDeleteProperty(look, DefaultRootWindow(look), workArea);
    XSync(look, False);
}

TEST(X11WindowSystem, WithoutADisplayNoWindowIsMadeAndOneLineSaysWhy) {
    std::vector<std::string> log;
    const ScopedLogSink sink(log);
    X11WindowSystem system(":9876");
    EXPECT_EQ(system.CreateWindow({"Flashwell", "", {0, 0, 400, 311}, 0x00CA0000, 0, false, false}), 0u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("\":9876\""), std::string::npos) << log[0];
}

// The X server ends, or another client destroys the window (while the loop waits, or with requests about it
// on their way, whose errors come back before its DestroyNotify is read): the display is given up, one line
// says why, the loop ends and the process stays. Nothing more is requested, so no X error comes of the
// window.
TEST(X11WindowSystem, ALostDisplayOrAWindowDestroyedByAnotherClientEndsTheLoopAndKeepsTheProcess) {
    enum class Loss { ServerEnds, WindowDestroyed, WindowDestroyedWithRequestsOnTheirWay };
    struct Case {
        const char* what;
        Loss loss;
        const char* line;
    };
    const Case cases[] = {
        {"the server ends", Loss::ServerEnds, "\" broke: nothing more is shown"},
        {"the window is destroyed", Loss::WindowDestroyed,
         " was destroyed by another X client: nothing more is shown"},
        {"the window is destroyed with requests on their way", Loss::WindowDestroyedWithRequestsOnTheirWay,
         " was destroyed by another X client: nothing more is shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::XServer server;
        std::string reason;
        if (!server.Start(reason))
            GTEST_SKIP() << reason;
        Display* look = c.loss == Loss::ServerEnds ? nullptr : XOpenDisplay(server.GetDisplayName().c_str());
        std::vector<std::string> log;
        const ScopedLogSink sink(log);
        WindowId window = 0;
        {
            X11WindowSystem system(server.GetDisplayName());
            MessageLoop loop(system);
            Recorder handler;
            window = system.CreateWindow({"Flashwell", "", {0, 0, 400, 311}, 0x00CA0000, 0, false, true});
            ASSERT_NE(window, 0u);
            loop.AddWindow(window, handler);
            system.Show(window, SW_SHOW);
            const DrawingTarget target = system.GetDrawingTarget(window);
            auto* display = static_cast<Display*>(target.display);
            Graphics::WindowPresenter presenter(target.display, target.drawable, target.visual);
            const Graphics::Surface surface(400, 311);
            const Graphics::Rect whole{0, 0, 400, 311};
            XSync(display, False);
            loop.SetTimer(window, 1, 33);
            const auto deadline = Clock::now() + TestSupport::kPatience;
            int ticks = 0;
            const auto lose = [&] {
                if (c.loss == Loss::ServerEnds) {
                    server.Stop();
                    return;
                }
                XDestroyWindow(look, window);
                XSync(look, False);
                if (c.loss == Loss::WindowDestroyedWithRequestsOnTheirWay) {
                    presenter.Present(surface, {&whole, 1});
                    system.SetTitle(window, "drawn on a window that is gone");
                    XSync(display, False);
                }
            };
            const int result = loop.Run([&](int count) {
                // Drawing goes on until the loss is found, but for a window destroyed while nothing happens.
                if (c.loss != Loss::WindowDestroyed)
                    presenter.Present(surface, {&whole, 1});
                if (count == 0 && ++ticks == 3)
                    lose();
                if (Clock::now() > deadline)
                    loop.PostQuit(7);
                return false;
            });
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(system.IsGone());
            EXPECT_TRUE(Graphics::LostDisplays::Contains(target.display));
            // Neither these nor the presenter's and the system's ends send anything on the connection.
            const unsigned long next = XNextRequest(display);
            presenter.Present(surface, {&whole, 1});
            system.SetTitle(window, "nothing more");
            system.Flush();
            loop.DestroyWindow(window);
            EXPECT_EQ(XNextRequest(display), next);
        }
        if (look)
            XCloseDisplay(look);
        ASSERT_EQ(log.size(), 1u) << testing::PrintToString(log);
        EXPECT_NE(log[0].find(c.line), std::string::npos) << log[0];
        if (c.loss != Loss::ServerEnds) {
            char resource[24];
            std::snprintf(resource, sizeof resource, "X window 0x%lx ", static_cast<unsigned long>(window));
            EXPECT_EQ(log[0].rfind(resource, 0), 0u) << log[0];
        }
    }
}

// The server ends in the loop's last idle pass, with no timer running and nothing on its way: the look before
// the wait finds the loss, and the loop ends as for any other loss instead of sleeping for ever. Such a wait
// is ended by a wake once the patience ran out, so that it fails the test instead of hanging it.
TEST(X11WindowSystem, AServerThatEndsInTheLastIdlePassBeforeTheLoopSleepsEndsTheLoop) {
    TestSupport::XServer server;
    std::string reason;
    if (!server.Start(reason))
        GTEST_SKIP() << reason;
    std::vector<std::string> log;
    const ScopedLogSink sink(log);
    X11WindowSystem system(server.GetDisplayName());
    MessageLoop loop(system);
    Recorder handler;
    const WindowId window =
        system.CreateWindow({"Flashwell", "", {0, 0, 400, 311}, 0x00CA0000, 0, false, true});
    ASSERT_NE(window, 0u);
    loop.AddWindow(window, handler);
    system.Show(window, SW_SHOW);
    // The window settles first: what the server tells of its mapping and focus is handled.
    const auto deadline = Clock::now() + TestSupport::kPatience;
    loop.SetTimer(window, 1, 10);
    loop.Run([&](int) {
        if (system.HasFocus(window) || Clock::now() > deadline)
            loop.PostQuit(0);
        return false;
    });
    loop.KillTimer(window, 1);
    ASSERT_TRUE(system.HasFocus(window));

    std::atomic<bool> ended = false;
    bool woken = false;
    std::jthread rescuer([&] {
        if (!TestSupport::WaitUntil([&] { return ended.load(); })) {
            woken = true;
            loop.Wake();
        }
    });
    bool stopped = false;
    const int result = loop.Run([&](int) {
        if (!std::exchange(stopped, true))
            server.Stop();
        return false;
    });
    ended = true;
    rescuer.join();
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(woken) << "the loop slept on the lost display until another thread woke it";
    EXPECT_TRUE(system.IsGone());
    ASSERT_EQ(log.size(), 1u) << testing::PrintToString(log);
    EXPECT_NE(log[0].find("\" broke: nothing more is shown"), std::string::npos) << log[0];
}

} // namespace
} // namespace Platform::Window
