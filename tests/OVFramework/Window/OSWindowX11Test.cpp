#include "OVFramework/Controls/Panel.h"
#include "OVFramework/Window/OSWindow.h"
#include "Platform/Shell/HostName.h"
#include "Platform/Window/Log.h"
#include "Platform/Window/WindowStyle.h"
#include "Platform/Window/X11WindowSystem.h"
#include "tests/OVFramework/Window/WindowHost.h"
#include "tests/Support/ControlHarness.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/XServer.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <tuple>

#include <sys/timerfd.h>
#include <unistd.h>
// After the test framework: Xlib's macros would break its headers.
#include "tests/Support/XClient.h"

namespace OV::Testing {
namespace {

using namespace Platform::Window;
using Clock = std::chrono::steady_clock;

// A root control that the user may size between 200 x 150 and 600 x 450, and in the second skin between
// 250 x 100 and any size.
constexpr char kSizedSkins[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <Skins>
    <Skin Name="first">
      <SubControl Name="sized" Class="Framework.Panel" XSizeAbs="300" YSizeAbs="200" XMinSizeAbs="200" YMinSizeAbs="150" XMaxSizeAbs="600" YMaxSizeAbs="450"/>
    </Skin>
    <Skin Name="second">
      <SubControl Name="sized" Class="Framework.Panel" XSizeAbs="300" YSizeAbs="200" XMinSizeAbs="250" YMinSizeAbs="100"/>
    </Skin>
  </Skins>
</Root>)";

// The main window as an OS window on the tests' X server, painted by the program's renderer, looked at from a
// connection of the test's own.
struct OSWindowX11Test : testing::Test {
    // The application as controls see it, with a factory that makes the root controls of the sized skins.
    TestSupport::ControlHarness harness{kSizedSkins};
    WindowHost host;
    std::unique_ptr<X11WindowSystem> system;
    std::unique_ptr<MessageLoop> loop;
    Display* look = nullptr;
    OSWindow* window = nullptr;
    // The window system's log lines.
    std::vector<std::string> log;

    void SetUp() override { Open(0x00CA0000); }
    // Shows a 400 x 311 window of the style, once it has the focus, on the server of the screen depth.
    void Open(uint32_t style, int depth = 24) {
        std::string reason;
        TestSupport::XServer* server = TestSupport::SharedXServer(reason, depth);
        if (!server)
            GTEST_SKIP() << reason;
        SetLogSink([this](const std::string& line) { log.push_back(line); });
        system = std::make_unique<X11WindowSystem>(server->GetDisplayName());
        loop = std::make_unique<MessageLoop>(*system);
        look = XOpenDisplay(server->GetDisplayName().c_str());
        ASSERT_NE(look, nullptr);
        window = new OSWindow(host, *loop);
        ASSERT_TRUE(window->Create({"Flashwell", "Tandrel", {0, 0, 400, 311}, style, 0, false, true}));
        ASSERT_EQ(window->CreateRenderer(LRenderer::kGDIPlus), S_OK);
        window->ShowWindow(true);
        ASSERT_TRUE(RunUntil([&] { return system->HasFocus(window->GetWindowId()); }));
    }
    void TearDown() override {
        delete window;
        loop.reset();
        system.reset();
        if (look)
            XCloseDisplay(look);
        SetLogSink(nullptr);
        LNotificationCenterManager::ReleaseInstance();
    }
    // Runs the loop with the application's idle passes until the condition holds; false when the patience ran
    // out.
    bool RunUntil(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + TestSupport::kPatience;
        loop->Run([&](int count) {
            if (done() || Clock::now() > deadline)
                loop->PostQuit(0);
            return host.ProcessNotifications(count == 0) && count < 2;
        });
        return done();
    }
    uint32_t PixelAt(int x, int y) { return TestSupport::WindowPixel(look, window->GetWindowId(), x, y); }
    // Sends the window system's requests and waits for them.
    void SyncSystem() {
        XSync(static_cast<Display*>(system->GetDrawingTarget(window->GetWindowId()).display), False);
    }
};

TEST_F(OSWindowX11Test, AnIdleTickSendsNoRequest) {
    Display* display = static_cast<Display*>(system->GetDrawingTarget(window->GetWindowId()).display);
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
        return host.ProcessNotifications(count == 0) && count < 2;
    });
    ASSERT_EQ(ticks, 35);
    EXPECT_EQ(after, before);
}

// A later start's hand-over brings back the window that the window manager keeps minimized with the dialog
// of another process (the desktop's chooser) that the window's modal loop waits for: the window is shown
// again by the program, then raised with the dialog above it, whose activation is asked last. The focus is
// the dialog's, which a window manager (here the test, giving the focus to the window whose activation was
// asked last) gives it; the disabled window does not take it at its map. Without a dialog the window takes
// it, with no window manager to give it.
TEST_F(OSWindowX11Test, AWindowBroughtBackUnderADialogOfTheProcessLeavesTheFocusToTheDialog) {
    enum class Focus { Dialog, Window, Neither };
    const struct {
        const char* what;
        bool dialog;
        bool manager;
        Focus focus;
    } cases[] = {
        {"a dialog, a window manager", true, true, Focus::Dialog},
        {"a dialog, no window manager", true, false, Focus::Neither},
        {"no dialog, no window manager", false, false, Focus::Window},
    };
    constexpr int kProcess = 4321;
    constexpr uint32_t kMarker = 0x0000FF;
    const Atom activate = XInternAtom(look, "_NET_ACTIVE_WINDOW", False);
    const WindowId id = window->GetWindowId();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ::Window dialog =
            c.dialog
                ? TestSupport::MakeWindowOfProcess(look, kProcess, Platform::Shell::HostName().c_str(), true)
                : 0;
        // The window manager minimizes both (or shows the desktop).
        for (const ::Window shown : {static_cast<::Window>(id), dialog})
            if (shown)
                TestSupport::SetWindowManagerState(look, shown, IconicState);
        ASSERT_TRUE(RunUntil([&] { return system->IsMinimized(id); }));
        XSelectInput(look, DefaultRootWindow(look), c.manager ? SubstructureNotifyMask : NoEventMask);
        XSync(look, False);

        // The hand-over, then the window manager's answer to the activations asked, before the program reads
        // the map of its window. A marker that the program paints over after the map tells that it has read
        // the map.
        bool handedOver = false;
        const auto handOver = [&] {
            window->TakeHandOver(UTF8String("flashwell"));
            SyncSystem();
            // The test's own round trip comes back after every event the requests sent it.
            XSync(look, False);
            ::Window last = 0;
            while (XPending(look)) {
                XEvent event{};
                XNextEvent(look, &event);
                if (event.type == ClientMessage && event.xclient.message_type == activate)
                    last = event.xclient.window;
            }
            if (last)
                XSetInputFocus(look, last, RevertToParent, CurrentTime);
            const GC gc = XCreateGC(look, id, 0, nullptr);
            XSetForeground(look, gc, TestSupport::ScreenPixel(look, kMarker));
            XFillRectangle(look, id, gc, 10, 10, 5, 5);
            XFreeGC(look, gc);
            XClearArea(look, id, 10, 10, 5, 5, True);
            XSync(look, False);
            handedOver = true;
        };
        const auto painted = [&] {
            return handedOver && PixelAt(12, 12) != kMarker;
        };
        if (c.dialog) {
            // The dialog's wait looks every 10 ms (a timer's descriptor) and ends once the window was
            // painted, or when the patience ran out.
            const auto deadline = Clock::now() + TestSupport::kPatience;
            const int ticks = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
            const itimerspec every10Milliseconds{{0, 10'000'000}, {0, 10'000'000}};
            ASSERT_EQ(timerfd_settime(ticks, 0, &every10Milliseconds, nullptr), 0);
            EXPECT_TRUE(loop->RunDialog(id, ticks, kProcess, [&] {
                uint64_t expired = 0;
                std::ignore = ::read(ticks, &expired, sizeof expired);
                if (!handedOver)
                    handOver();
                return painted() || Clock::now() > deadline;
            }));
            ::close(ticks);
            EXPECT_TRUE(painted());
        } else {
            handOver();
            EXPECT_TRUE(RunUntil(painted));
        }
        XSelectInput(look, DefaultRootWindow(look), NoEventMask);
        SyncSystem();
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(look, &focus, &revert);
        const Focus found = focus == static_cast<::Window>(id) ? Focus::Window
                            : focus == dialog && dialog        ? Focus::Dialog
                                                               : Focus::Neither;
        EXPECT_EQ(found, c.focus) << "the focus is on window " << focus;
        EXPECT_TRUE(TestSupport::IsShown(look, id));
        EXPECT_TRUE(!dialog ||
                    (TestSupport::IsShown(look, dialog) && TestSupport::IsAbove(look, dialog, id)));
        if (dialog)
            XDestroyWindow(look, dialog);
        XSync(look, False);
    }
    EXPECT_TRUE(log.empty()) << testing::PrintToString(log);
}

// The main window on a server of its own screen depth: 24 bits take the surface's pixels as they lie, 16 and
// 30 bits through a drawing surface of the window.
struct OSWindowDepthX11Test : OSWindowX11Test, testing::WithParamInterface<int> {
    void SetUp() override { Open(0x00CA0000, GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Depths, OSWindowDepthX11Test, testing::Values(24, 16, 30),
                         testing::PrintToStringParamName());

// Only what was invalidated is presented: markers drawn on the window by another client, one inside a 20 x 20
// invalidated area and one outside it; the paint covers the first and leaves the second. Nothing paints the
// surface, so the first marker is covered by a clear area, which the window had been already.
TEST_P(OSWindowDepthX11Test, OnlyTheInvalidatedAreaIsPresented) {
    ASSERT_EQ(window->RedrawNow(), S_OK);
    Display* display = static_cast<Display*>(system->GetDrawingTarget(window->GetWindowId()).display);
    XSync(display, False);
    const uint32_t background = PixelAt(15, 15);
    GC gc = XCreateGC(look, window->GetWindowId(), 0, nullptr);
    XSetForeground(look, gc, TestSupport::ScreenPixel(look, 0x0000FF));
    XFillRectangle(look, window->GetWindowId(), gc, 12, 12, 5, 5);
    XFillRectangle(look, window->GetWindowId(), gc, 100, 100, 5, 5);
    XFreeGC(look, gc);
    XSync(look, False);
    ASSERT_EQ(PixelAt(15, 15), 0x0000FFu);

    ASSERT_EQ(window->InvalidateRect({10, 10, 20, 20}), S_OK);
    EXPECT_TRUE(RunUntil([&] { return PixelAt(15, 15) == background; }));
    EXPECT_EQ(PixelAt(102, 102), 0x0000FFu);
}

// A window the user may resize, holding the sized root control.
struct ResizableWindowX11Test : OSWindowX11Test {
    void SetUp() override {
        harness.Register(u"Framework.Panel", &LPanel::Create);
        Open(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    }
    // The least and largest client sizes the window manager is told, "none" without them.
    std::string Hints() {
        XSizeHints hints{};
        long supplied = 0;
        if (!XGetWMNormalHints(look, window->GetWindowId(), &hints, &supplied))
            return "none";
        std::string text;
        if (hints.flags & PMinSize)
            text += "min " + std::to_string(hints.min_width) + "x" + std::to_string(hints.min_height);
        if (hints.flags & PMaxSize)
            text += " max " + std::to_string(hints.max_width) + "x" + std::to_string(hints.max_height);
        return text;
    }
    bool HasClientSize(int32_t width, int32_t height) {
        const Rect client = system->GetClientArea(window->GetWindowId());
        const RectT<double>& root = window->GetRootWindow()->GetRootControl()->GetRect();
        return client.width == width && client.height == height && root.width == width &&
               root.height == height;
    }
};

// The window manager is told the limits of the root control's layout, anew when the skin changes; a size
// beyond them that comes all the same (no window manager keeps to them here) is brought back within, also
// one that leaves the root control's size as it was.
TEST_F(ResizableWindowX11Test, TheRootControlsSizeLimitsReachTheWindowManagerAndHoldAResizeFromOutside) {
    ASSERT_EQ(window->GetRootWindow()->SetRootControlByName(u"sized"), S_OK);
    EXPECT_TRUE(RunUntil([&] { return Hints() == "min 200x150 max 600x450"; })) << Hints();
    EXPECT_TRUE(HasClientSize(400, 311));

    for (const auto& [width, height, keptWidth, keptHeight] :
         {std::tuple{100, 100, 200, 150}, std::tuple{120, 90, 200, 150}, std::tuple{900, 700, 600, 450},
          std::tuple{150, 300, 200, 300}, std::tuple{350, 250, 350, 250}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        XResizeWindow(look, window->GetWindowId(), static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        XSync(look, False);
        EXPECT_TRUE(RunUntil([&] { return HasClientSize(keptWidth, keptHeight); }));
    }

    harness.factory->SetCurrentSkinIndex(1);
    ASSERT_EQ(harness.factory->ApplySkinToControl(window->GetRootWindow()->GetRootControl()), S_OK);
    EXPECT_TRUE(RunUntil([&] { return Hints() == "min 250x100"; })) << Hints();
}

} // namespace
} // namespace OV::Testing
