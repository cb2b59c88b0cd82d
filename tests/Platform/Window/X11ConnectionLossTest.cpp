#include "Platform/Graphics/LostDisplays.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/XServer.h"

#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
// After the test framework: Xlib's macros would break its headers.
#include "Platform/Window/X11ConnectionLoss.h"

#include <X11/Xlibint.h>

namespace Platform::Window {
namespace {

// However libX11 holds the display lock when it reports the loss (released before, as 1.7 and later do, or
// held for the call, or taken again after it), the loss leaves no lock that its thread could wait for: here
// the handler is called as a libX11 holding the lock would call it, and the lock is taken and given again
// after. A relock in the handler would wait for ever.
TEST(X11ConnectionLoss, TheLossNeverWaitsForALockItsThreadHolds) {
    std::string reason;
    TestSupport::XServer* server = TestSupport::SharedXServer(reason);
    if (!server)
        GTEST_SKIP() << reason;
    Display* display = XOpenDisplay(server->GetDisplayName().c_str());
    ASSERT_NE(display, nullptr);
    bool gone = false;
    WatchForConnectionLoss(display, gone);
    std::promise<void> returned;
    const std::future<void> returning = returned.get_future();
    std::thread loser([&] {
        LockDisplay(display);
        display->exit_handler(display, display->exit_handler_data);
        LockDisplay(display);
        UnlockDisplay(display);
        UnlockDisplay(display);
        returned.set_value();
    });
    const bool ended = TestSupport::WaitFor(returning);
    // A thread that waits for ever is left to wait; the lost connection is never closed either way.
    if (ended)
        loser.join();
    else
        loser.detach();
    ASSERT_TRUE(ended) << "the loss waits for the display lock that its own thread holds";
    EXPECT_TRUE(gone);
    EXPECT_TRUE(Graphics::LostDisplays::Contains(display));
}

} // namespace
} // namespace Platform::Window
