/*
 * Checks a scope object that shows the wait cursor and a status text while it lives and puts both
 * back when it ends. The fixture gives a host two root windows on recording services, each
 * starting with a different cursor, so that a test can tell which window was changed and whether
 * its own cursor came back. Making the scope object also runs one pass of the host, in which a
 * notification posted earlier is delivered.
 */
#include "OVFramework/Window/AutoBusyCursor.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "tests/OVFramework/Window/WindowHost.h"
#include "tests/Support/RecordingWindowServices.h"

#include <gtest/gtest.h>

namespace OV::Testing {
namespace {

using TestSupport::FakeApplication;

// Records whether a notification reached it, and the cursor its window showed then.
class CursorWitness : public LNotificationClient {
public:
    explicit CursorWitness(TestSupport::RecordingWindowServices& services) : m_services(services) {}
    void Receive(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) override {
        // Copied at delivery, because a look at the services after the scope would find the
        // restored cursor.
        cursorWhenDelivered = m_services.cursor;
    }
    uintptr_t cursorWhenDelivered = 0;

private:
    TestSupport::RecordingWindowServices& m_services;
};

struct AutoBusyCursorTest : testing::Test {
    FakeApplication application;
    WindowHost host;
    TestSupport::RecordingWindowServices first;
    TestSupport::RecordingWindowServices second;

    void SetUp() override {
        first.cursor = Handle(kCursorHand);
        second.cursor = Handle(kCursorIBeam);
        host.rootWindows = {LRootWindow::Create(nullptr, &first), LRootWindow::Create(nullptr, &second)};
    }
    void TearDown() override {
        // The host is declared before the two services and so is destroyed after them. Without the
        // detach its root windows would still point to services that are gone.
        for (const RCPtr<LRootWindow>& window : host.rootWindows)
            window->DetachServices();
        LNotificationCenterManager::ReleaseInstance();
    }
    static uintptr_t Handle(const char16_t* name) { return reinterpret_cast<uintptr_t>(name); }
};

TEST_F(AutoBusyCursorTest, TheActiveWindowWaitsAndGetsItsCursorBack) {
    // The second window, because the first is the one taken when none is active.
    host.activeRootWindow = host.rootWindows[1].Get();
    {
        const CAutoBusyCursor busy(host, u"Loading Skin...");
        EXPECT_EQ(second.cursor, Handle(kCursorWait));
        EXPECT_EQ(host.passes, 1);
    }
    EXPECT_EQ(second.cursor, Handle(kCursorIBeam));
    EXPECT_EQ(first.cursor, Handle(kCursorHand)) << "only the active window waits";
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"Loading Skin...", "(reset)"}));
}

TEST_F(AutoBusyCursorTest, WithoutAnActiveWindowTheFirstWaits) {
    const CAutoBusyCursor busy(host, u"Working");
    EXPECT_EQ(first.cursor, Handle(kCursorWait));
    EXPECT_EQ(second.cursor, Handle(kCursorIBeam));
}

TEST_F(AutoBusyCursorTest, NestedScopesRestoreInOrder) {
    {
        const CAutoBusyCursor outer(host, u"Outer");
        {
            const CAutoBusyCursor inner(host, u"Inner");
            EXPECT_EQ(first.cursor, Handle(kCursorWait));
        }
        // The inner scope put back what it had found, which was the wait cursor of the outer one.
        EXPECT_EQ(first.cursor, Handle(kCursorWait)) << "the outer scope still runs";
    }
    EXPECT_EQ(first.cursor, Handle(kCursorHand));
}

TEST_F(AutoBusyCursorTest, ANotificationPostedBeforeIsDeliveredInsideWithTheWaitCursorShown) {
    const RCPtr<CursorWitness> witness(new CursorWitness(first));
    witness->Subscribe(host.rootWindows[0], u"NID_TEST_COMMAND", 0);
    RCPtr<LNotification> notification;
    // Were the notification delivered here already, the witness would keep the hand cursor and the
    // check below would fail.
    ASSERT_EQ(host.rootWindows[0]->Post(LNotification::Create(notification, u"NID_TEST_COMMAND")), S_OK);
    {
        const CAutoBusyCursor busy(host, u"Working");
        EXPECT_EQ(witness->cursorWhenDelivered, Handle(kCursorWait));
    }
    witness->UnsubscribeAll();
}

TEST_F(AutoBusyCursorTest, WithoutARootWindowNoCursorChangesButThePassRuns) {
    // The services are still alive while the root windows go, and TearDown then has none to
    // detach.
    host.rootWindows.clear();
    {
        const CAutoBusyCursor busy(host, u"Working");
        EXPECT_EQ(host.passes, 1);
    }
    EXPECT_EQ(first.cursor, Handle(kCursorHand));
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{"Working", "(reset)"}));
}

} // namespace
} // namespace OV::Testing
