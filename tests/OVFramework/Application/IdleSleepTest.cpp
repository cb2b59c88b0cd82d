#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/StatusBar.h"
#include "OVFramework/Controls/TextBox.h"
#include "OVFramework/Controls/ToolTip.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Window/OSWindow.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "tests/OVFramework/Application/MainControlSkin.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace OV::Testing {
namespace {

using Platform::Window::TwinWindowSystem;

// A tile that offers a tool tip.
class Tipped : public TestControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<Tipped>(out, parent, descriptor);
    }
    using TestControl::TestControl;

    const WString& GetToolTipText() const override { return m_tip; }

private:
    WString m_tip{u"A tip"};
};

// The main control holds the tile "tipped" at (10, 100), 100 x 30; the skin's "toolTip" shows its tip.
RCPtr<LControlFactory> FactoryWithTip() {
    const RCPtr<LControlFactory> factory = FactoryWithChildren(
        "<SubControl Name=\"tipped\" Class=\"Tipped\" XPositionAbs=\"10\" YPositionAbs=\"100\" "
        "XSizeAbs=\"100\" "
        "YSizeAbs=\"30\"><Skin Name=\"tipped\" LookList=\"Page\"/></SubControl>",
        "<SubControl Name=\"toolTip\" Class=\"Framework.ToolTip\" Z_Order=\"9999\" ClipToParent=\"False\" "
        "XSizeAbs=\"0\" YSizeAbs=\"22\"/>");
    factory->RegisterControlCreateFunction(u"Tipped", &Tipped::Create);
    return factory;
}

// The main control holds the status bar "status" with its label.
RCPtr<LControlFactory> FactoryWithStatusBar() {
    return FactoryWithChildren("<SubControl Name=\"status\" Class=\"Framework.StatusBar\" XSizeAbs=\"300\" "
                               "YSizeAbs=\"24\"><SubControl Name=\"label1\" Class=\"Framework.Label\" "
                               "XSizeAbs=\"300\" YSizeAbs=\"24\"/></SubControl>");
}

// Counts what reaches it, on the UI thread, for another thread to see; with a clock, it notes when.
class CountingClient final : public LNotificationClient {
public:
    static RCPtr<CountingClient> Create() { return RCPtr<CountingClient>(new CountingClient); }
    void Receive(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) override {
        if (clock)
            times.push_back(clock->Now());
        ++count;
    }
    std::atomic<int> count{0};
    const Platform::Window::WindowSystem* clock = nullptr;
    std::vector<uint32_t> times;
};

// Posts the notification from a thread of its own, and waits until it has.
void PostFromAnotherThread(const char16_t* name) {
    std::jthread([name] { Post(name); }).join();
}

// The application's main window on the in-process window system, its main control shown, the application's
// clocks those of the window system. Idle passes are counted by the application, wake-ups by the waits of the
// window system that they end.
struct IdleSleepTest : testing::Test {
    TestSupport::TemporaryFolder home;
    TestSupport::ScopedEnvironment config{"XDG_CONFIG_HOME", home.Path().c_str()};
    TwinWindowSystem* twin = nullptr;
    RCPtr<TestApp> app;

    void Open(const RCPtr<LControlFactory>& factory) {
        app = TestApp::Create(factory);
        auto system = std::make_unique<TwinWindowSystem>();
        twin = system.get();
        app->UseWindowSystem(std::move(system));
        app->clock = twin;
        // An error in the loop, such as a sleep nothing ends, is told in a box: recorded.
        app->recordMessageBoxes = true;
        ASSERT_EQ(app->RunApplicationStartup(), S_OK);
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        ASSERT_EQ(app->GetRootWindow(0)->SetRootControlByName(u"mainControl"), S_OK);
        app->GetMainWindow()->Show(Platform::Window::SW_SHOW);
    }
    LControl& MainControl() const { return *app->GetRootWindow(0)->GetRootControl(); }
    // Runs the application until the window system's clock reaches the time, then asks for the exit.
    void RunUntil(uint32_t end) {
        twin->At(end, [] { Post(u"NID_APP_EXIT_REQ"); });
        app->Start();
    }

    // What the run counted at a moment: its idle passes and its waits.
    struct Counts {
        int passes = 0;
        int waits = 0;
    };
    // The counts at the time on the window system's clock, then what the step does there.
    void CountAt(uint32_t time, Counts& counts, std::function<void()> step = {}) {
        twin->At(time, [this, &counts, step] {
            counts = {app->passes, twin->GetWaitCount()};
            if (step)
                step();
        });
    }
};

// Five seconds of a window with nothing to do: not one idle pass, and the loop's one wait lasts until the
// next thing scheduled.
TEST_F(IdleSleepTest, AnIdleWindowHasNoIdlePassAndNoWakeUp) {
    Open(FactoryWithMainControl(true));
    Counts start, end;
    CountAt(100, start);
    CountAt(5100, end);
    RunUntil(5200);
    EXPECT_EQ(end.passes - start.passes, 0);
    EXPECT_EQ(end.waits - start.waits, 1) << "the wait that the next scheduled step ended";
}

// While a control has idle work the passes come at the 33 ms beat, as before; once it has none the loop
// sleeps again. A deferred close, too, is carried out at the next pass, at once when the last pass was long
// ago, and then the loop sleeps.
TEST_F(IdleSleepTest, IdleWorkKeepsThePassesComingAtTheirBeatUntilItEnds) {
    Open(FactoryWithMainControl(true));
    auto& control = dynamic_cast<TestControl&>(MainControl());
    int passesOfTheControl = 0;
    int passesAfterItsEnd = 0;
    Counts begun, ended, quiet, asked, closed;
    CountAt(100, begun, [&] { control.BeginIdleProcessing(); });
    CountAt(1100, ended, [&] {
        passesOfTheControl = control.idlePasses;
        control.EndIdleProcessing();
    });
    RCPtr<LControl> child(new TestControl(RCPtr<LControl>(&control), u"child"));
    CountAt(5100, quiet, [&] {
        passesAfterItsEnd = control.idlePasses - passesOfTheControl;
        control.CloseChildDeferred(child);
    });
    CountAt(9100, closed);
    RunUntil(9200);
    EXPECT_NEAR(passesOfTheControl, 30, 1) << "a pass every 33 ms for a second";
    EXPECT_EQ(passesAfterItsEnd, 0);
    EXPECT_EQ(quiet.waits - ended.waits, 1);
    EXPECT_EQ(quiet.passes - ended.passes, 0);
    EXPECT_FALSE(child->GetParent()) << "closed at the next pass";
    EXPECT_EQ(closed.passes - quiet.passes, 1);
    EXPECT_EQ(closed.waits - quiet.waits, 1) << "the pass at once, long after the last, then one wait";
    EXPECT_EQ(child->GetReferenceCount(), 1) << "let go of by its parent";
}

// A root window's close request keeps the passes coming until one carries it out, then the loop sleeps. The
// request comes 10 ms after a pass (which a move of the pointer brought): its pass comes at the next beat.
TEST_F(IdleSleepTest, ARootWindowsCloseRequestKeepsThePassesComingUntilItIsCarriedOut) {
    const RCPtr<LControlFactory> factory = FactoryWithMainControl(
        true, {}, {},
        "<SubControl Name=\"side\" Class=\"X\" XSizeToControl=\"Self\" XSizeAbs=\"200\" "
        "YSizeToControl=\"Self\" YSizeAbs=\"100\"/>");
    Open(factory);
    RCPtr<LControl> side;
    factory->CreateControlByName(side, u"side", RCPtr<LRootWindow>());
    ASSERT_EQ(app->CreateModelessRootWindow(side, true, false, false), 1);
    const Platform::Window::WindowId window = app->GetMainWindow()->GetWindowId();
    twin->At(1000, [&] {
        twin->Inject({window, Platform::Window::WM_MOUSEMOVE, 0, Platform::Window::MakeLParam(5, 5)});
    });
    std::vector<int32_t> windows;
    Counts asked, closed;
    CountAt(1010, asked, [&] { app->GetRootWindow(1)->RequestClose(0); });
    twin->At(1030, [&] { windows.push_back(app->GetRootWindowCount()); });
    CountAt(5000, closed, [&] { windows.push_back(app->GetRootWindowCount()); });
    RunUntil(5100);
    EXPECT_EQ(windows, (std::vector<int32_t>{2, 1})) << "open until the beat at 1033, closed after";
    EXPECT_EQ(closed.passes - asked.passes, 1);
    EXPECT_EQ(closed.waits - asked.waits, 3) << "ended by the step at 1030, the beat, then one wait";
}

// A focused text box blinks its caret with nothing else going on: shown 0.5 s, hidden 0.3 s.
TEST_F(IdleSleepTest, TheCaretBlinksWithNothingElseGoingOn) {
    Open(FactoryWithChildren(TextSkin::Box("box", 10, "Box", 200)));
    std::vector<bool> shown;
    for (uint32_t time = 100; time <= 3000; time += 100)
        twin->At(time, [&] {
            const auto* box = dynamic_cast<const LTextBox*>(app->GetRootWindow(0)->GetFocusControl().Get());

            shown.push_back(box && box->IsCaretVisible());
        });
    RunUntil(3100);
    int flips = 0;
    for (size_t index = 1; index < shown.size(); ++index)
        flips += shown[index] != shown[index - 1];
    EXPECT_GE(flips, 6) << testing::PrintToString(shown);
}

// The pointer rests on a control with a tip: the tip shows half a second later and goes five seconds after
// that, with no further input; then the loop sleeps.
TEST_F(IdleSleepTest, AToolTipShowsAndGoesWithNothingElseGoingOn) {
    Open(FactoryWithTip());
    LControl& tipped = *MainControl().FindChildByName(u"tipped");
    const auto showState = [&] {
        const auto* tip = dynamic_cast<const LToolTip*>(tipped.FindChildByName(u"toolTip").Get());
        return tip ? tip->GetShowState() : -1;
    };
    const Platform::Window::WindowId window = app->GetMainWindow()->GetWindowId();
    twin->At(100, [&] {
        twin->Inject({window, Platform::Window::WM_MOUSEMOVE, 0, Platform::Window::MakeLParam(60, 115)});
    });
    std::vector<int> states;
    for (const uint32_t time : {300u, 800u, 5300u, 6000u})
        twin->At(time, [&] { states.push_back(showState()); });
    Counts gone, quiet;
    CountAt(6000, gone);
    CountAt(10000, quiet);
    RunUntil(10100);
    EXPECT_EQ(states, (std::vector<int>{1, 2, 2, -1})) << "waiting, shown, still shown, closed";
    EXPECT_EQ(quiet.waits - gone.waits, 1);
}

// Notifications posted by another thread while the loop sleeps wake it, one wake-up and one idle period each.
TEST_F(IdleSleepTest, APostFromAnotherThreadWakesTheSleepingLoop) {
    Open(FactoryWithMainControl(true));
    twin->SetSleepPatience(TestSupport::kPatience);
    const RCPtr<CountingClient> client = CountingClient::Create();
    client->Subscribe(GetApplicationNotificationCenter(), u"TEST_WAKE", 0);
    constexpr int kPosts = 3;
    std::atomic<int> sleepsSeen{0};
    std::jthread poster([&] {
        for (int post = 0; post < kPosts; ++post) {
            if (!TestSupport::WaitUntil([&] { return twin->IsAsleep() && client->count.load() == post; }))
                break;
            ++sleepsSeen;
            Post(u"TEST_WAKE");
        }
        TestSupport::WaitUntil([&] { return twin->IsAsleep() && client->count.load() == kPosts; });
        Post(u"NID_APP_EXIT_REQ");
    });
    app->Start();
    poster.join();
    EXPECT_EQ(client->count.load(), kPosts);
    EXPECT_EQ(sleepsSeen.load(), kPosts) << "each post came while the loop slept";
    client->UnsubscribeAll();
}

// A burst from another thread, a post every 3 ms for a second: a post that comes within 33 ms of the last
// pass waits for the beat that keeps that distance, so that the passes come about 30 times a second, as they
// did when a timer brought them all; every notification arrives, and the first, long after the last pass, at
// once.
TEST_F(IdleSleepTest, ABurstOfPostsFromAnotherThreadGetsAPassEvery33Ms) {
    Open(FactoryWithMainControl(true));
    const RCPtr<CountingClient> client = CountingClient::Create();
    client->clock = twin;
    client->Subscribe(GetApplicationNotificationCenter(), u"TEST_BURST", 0);
    Counts start, end;
    CountAt(1000, start);
    int posts = 0;
    for (uint32_t time = 1000; time < 2000; time += 3, ++posts)
        twin->At(time, [] { PostFromAnotherThread(u"TEST_BURST"); });
    CountAt(2000, end);
    RunUntil(2100);
    EXPECT_LE(end.passes - start.passes, 31);
    EXPECT_EQ(client->count.load(), posts);
    ASSERT_FALSE(client->times.empty());
    EXPECT_EQ(client->times.front(), 1000u);
    client->UnsubscribeAll();
}

// A post that comes between the loop's look at the queues and its sleep wakes it still: the wake-up is armed
// before the look.
TEST_F(IdleSleepTest, APostBetweenTheLookAtTheQueuesAndTheSleepWakesTheLoop) {
    Open(FactoryWithMainControl(true));
    twin->SetSleepPatience(TestSupport::kPatience);
    const RCPtr<CountingClient> client = CountingClient::Create();
    client->Subscribe(GetApplicationNotificationCenter(), u"TEST_LATE", 0);
    app->afterLook = [] {
        PostFromAnotherThread(u"TEST_LATE");
    };
    std::atomic<bool> delivered{false};
    std::jthread ender([&] {
        delivered = TestSupport::WaitUntil([&] { return twin->IsAsleep() && client->count.load() == 1; });
        Post(u"NID_APP_EXIT_REQ");
    });
    app->Start();
    ender.join();
    EXPECT_TRUE(delivered.load()) << "before the exit's post woke the loop";
    EXPECT_EQ(app->messageBoxes, std::vector<std::string>{});
    client->UnsubscribeAll();
}

// A status bar drains its queue in the idle passes, but an empty queue needs none: the loop sleeps with the
// bar there, and a text another thread posts wakes it and reaches the bar's label.
TEST_F(IdleSleepTest, AStatusBarLetsTheLoopSleepAndATextPostedWakesIt) {
    Open(FactoryWithStatusBar());
    twin->SetSleepPatience(TestSupport::kPatience);
    const RCPtr<LStatusBar> status = DynamicRCPtrCast<LStatusBar>(MainControl().FindChildByName(u"status"));
    ASSERT_TRUE(status);
    std::atomic<bool> sleptBefore{false};
    std::atomic<bool> sleptAfter{false};
    std::jthread poster([&] {
        sleptBefore = TestSupport::WaitUntil([&] { return twin->IsAsleep(); });
        status->PostStatusText(u"Loaded");
        sleptAfter =
            TestSupport::WaitUntil([&] { return twin->IsAsleep() && status->GetQueuedCount() == 0; });
        Post(u"NID_APP_EXIT_REQ");
    });
    app->Start();
    poster.join();
    EXPECT_TRUE(sleptBefore.load());
    EXPECT_TRUE(sleptAfter.load());
    EXPECT_EQ(status->FindChildByName(u"label1")->GetText(), u"Loaded");
}

} // namespace
} // namespace OV::Testing
