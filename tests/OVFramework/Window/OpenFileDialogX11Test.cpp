/*
 * Checks against a real X server that a window goes on painting while Show waits for the chooser.
 * Two files pass the turns between script, helper thread and window: "argv" tells that the script
 * has started, and "painted" that the window painted after that. The helper thread exposes the
 * window in between, because the main thread is held in Show. Without a server the test is
 * skipped.
 */
#include "OVFramework/Window/OpenFileDialog.h"
#include "Platform/Window/X11WindowSystem.h"
#include "tests/OVFramework/Window/StandInChooser.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/FakeApplication.h"
#include "tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace OV::Testing {
namespace {

using namespace Platform::Window;

// A window that notes each paint once the chooser has started.
struct PaintedWindow final : MessageHandler {
    MessageLoop& loop;
    // Filled in after construction, since the window is created later; it must be set before the
    // loop delivers a paint.
    WindowId window = 0;
    StandInChooser& chooser;
    int paints = 0;

    PaintedWindow(MessageLoop& loop, StandInChooser& chooser) : loop(loop), chooser(chooser) {}
    void OnMessage(const Message& message) override {
        if (message.id != WM_PAINT)
            return;
        loop.TakeUpdateRect(window);
        ++paints;
        // Paints from before the script's start must not create "painted", or the script would be
        // released without a repaint during the wait. The script moves its finished log into
        // place, so the file's existence is a reliable signal.
        if (std::filesystem::exists(chooser.bin / "argv"))
            TestSupport::WriteFileText(chooser.files / "painted", "");
    }
};

TEST(OpenFileDialogX11Test, TheWindowRepaintsWhileTheChooserWaits) {
    std::string reason;
    TestSupport::XServer* server = TestSupport::SharedXServer(reason);
    if (!server)
        GTEST_SKIP() << reason;
    TestSupport::FakeApplication application;
    StandInChooser chooser;
    X11WindowSystem system(server->GetDisplayName());
    MessageLoop loop(system);
    PaintedWindow painted(loop, chooser);
    painted.window = system.CreateWindow({"Flashwell", "Tandrel", {100, 100, 300, 200}});
    ASSERT_NE(painted.window, 0u);
    loop.AddWindow(painted.window, painted);
    system.Show(painted.window, SW_SHOW);
    const auto deadline = std::chrono::steady_clock::now() + TestSupport::kPatience;
    // The timer keeps the loop turning, so the callback below gets to check the deadline even when
    // no paint arrives.
    loop.SetTimer(painted.window, 1, 10);
    loop.Run([&](int) {
        if (painted.paints > 0 || std::chrono::steady_clock::now() > deadline)
            loop.PostQuit(0);
        return false;
    });
    // The loop also quits at the deadline, so only this check tells a first paint from a timeout.
    ASSERT_GT(painted.paints, 0);

    // Once the stand-in runs, a window of another connection covers ours and goes: ours is exposed, and the
    // stand-in answers only after ours painted again.
    chooser.Choose("a.led");
    // Must be written before Show, because the script looks for "waitfor" just once, right after
    // logging its arguments.
    TestSupport::WriteFileText(chooser.bin / "waitfor", chooser.files / "painted");
    std::thread cover([&] {
        if (!TestSupport::WaitUntil([&] { return std::filesystem::exists(chooser.bin / "argv"); }))
            return;
        // The thread uses a connection of its own, so the covering window belongs to another
        // client, as a real chooser's would. Its rectangle starts 50 pixels left of and above ours
        // and reaches past it on the far sides.
        X11WindowSystem other(server->GetDisplayName());
        const WindowId window = other.CreateWindow({"Cover", "Cover", {50, 50, 500, 400}});
        other.Show(window, SW_SHOW);
        // Flushing sends the buffered requests, so the cover is on its way to the server before
        // its removal is asked for.
        other.Flush();
        other.DestroyWindow(window);
        other.Flush();
    });
    LOpenFileDialog dialog(loop);
    EXPECT_EQ(dialog.Show(u"", u"", u"Open", false), S_OK);
    // The thread uses locals of this test by reference and has to end before they go.
    cover.join();
    // The script gives up waiting after 1200 rounds of 0.05 seconds, one minute, and answers all
    // the same. A successful Show therefore does not prove a repaint; this file does.
    EXPECT_TRUE(std::filesystem::exists(chooser.files / "painted"));
}

} // namespace
} // namespace OV::Testing
