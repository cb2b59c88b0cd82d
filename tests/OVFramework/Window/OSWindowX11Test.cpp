#include "OVFramework/Window/OSWindow.h"
#include "Platform/Window/Log.h"
#include "Platform/Window/X11WindowSystem.h"
#include "tests/OVFramework/Window/WindowHost.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/XServer.h"

#include <chrono>
#include <gtest/gtest.h>
// After the test framework: Xlib's macros would break its headers.
#include "tests/Support/XClient.h"

namespace OV::Testing {
namespace {

using namespace Platform::Window;
using Clock = std::chrono::steady_clock;

// The main window as an OS window on the tests' X server, painted by the program's renderer, looked at from a
// connection of the test's own.
struct OSWindowX11Test : testing::Test {
    TestSupport::FakeApplication services;
    WindowHost host;
    std::unique_ptr<X11WindowSystem> system;
    std::unique_ptr<MessageLoop> loop;
    Display* look = nullptr;
    OSWindow* window = nullptr;

    void SetUp() override {
        std::string reason;
        TestSupport::XServer* server = TestSupport::SharedXServer(reason);
        if (!server)
            GTEST_SKIP() << reason;
        system = std::make_unique<X11WindowSystem>(server->GetDisplayName());
        loop = std::make_unique<MessageLoop>(*system);
        look = XOpenDisplay(server->GetDisplayName().c_str());
        ASSERT_NE(look, nullptr);
        window = new OSWindow(host, *loop);
        ASSERT_TRUE(window->Create({"Flashwell", "Tandrel", {0, 0, 400, 311}, 0x00CA0000, 0, false, true}));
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

// Only what was invalidated is presented: markers drawn on the window by another client, one inside a 20 x 20
// invalidated area and one outside it; the paint covers the first and leaves the second. Nothing paints the
// surface, so the first marker is covered by a clear area, which the window had been already.
TEST_F(OSWindowX11Test, OnlyTheInvalidatedAreaIsPresented) {
    ASSERT_EQ(window->RedrawNow(), S_OK);
    Display* display = static_cast<Display*>(system->GetDrawingTarget(window->GetWindowId()).display);
    XSync(display, False);
    const uint32_t background = PixelAt(15, 15);
    GC gc = XCreateGC(look, window->GetWindowId(), 0, nullptr);
    XSetForeground(look, gc, 0x0000FF);
    XFillRectangle(look, window->GetWindowId(), gc, 12, 12, 5, 5);
    XFillRectangle(look, window->GetWindowId(), gc, 100, 100, 5, 5);
    XFreeGC(look, gc);
    XSync(look, False);
    ASSERT_EQ(PixelAt(15, 15), 0x0000FFu);

    ASSERT_EQ(window->InvalidateRect({10, 10, 20, 20}), S_OK);
    EXPECT_TRUE(RunUntil([&] { return PixelAt(15, 15) == background; }));
    EXPECT_EQ(PixelAt(102, 102), 0x0000FFu);
}

} // namespace
} // namespace OV::Testing
