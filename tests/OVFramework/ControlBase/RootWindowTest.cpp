/*
 * Follows a root window through its life: taking and giving up a root control, delivering posted
 * commands, and closing. Close requests and window commands are noted when they are made and
 * carried out by the next ProcessIdle, so the tests make a request, look at the state, run an idle
 * pass and look again. What reaches the OS window is read from the call log of the bed's services;
 * TakeCalls empties that log, so it is also called just to discard earlier entries.
 */
#include "ControlTestBed.h"
#include "LifeCycleSkin.h"

#include "OVFramework/Notification/NotificationNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OV {
namespace {

// A client of the root window that records the names of what reaches it.
class RecordingClient : public LNotificationClient {
public:
    void Receive(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>& notification) override {
        received.push_back(GetNotificationName(notification->GetID()).ToUTF8().GetBuffer());
    }
    std::vector<std::string> received;
};

bool Called(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class RootWindowTest : public ::testing::Test {
protected:
    ControlTestBed bed{kLifeCycleSkin};
};

TEST_F(RootWindowTest, SettingNoRootControlClosesTheOldOneAndForgetsItsKeys) {
    ASSERT_EQ(bed.window->SetRootControlByName(u"main"), S_OK);
    const RCPtr<LControl> main = bed.window->GetRootControl();
    ASSERT_TRUE(main);
    EXPECT_TRUE(bed.window->GetHotKeyManager()->HasCommand(u"NID_TEST_COMMAND"));
    EXPECT_TRUE(Called(bed.services.TakeCalls(), "SetTitle(Main)"));

    EXPECT_EQ(bed.window->SetRootControl(RCPtr<LControl>()), S_OK);
    EXPECT_FALSE(bed.window->GetRootControl());
    // The test's own reference keeps main alive, so it can be seen that the window let go of it
    // and hid it and did not merely drop it.
    EXPECT_FALSE(main->GetRootWindow());
    EXPECT_FALSE(main->GetLayout()->visible);
    EXPECT_FALSE(bed.window->GetHotKeyManager()->HasCommand(u"NID_TEST_COMMAND"));
}

TEST_F(RootWindowTest, AWindowKeyReachesTheClientsAtTheNextIdlePassBeforeIdle) {
    ASSERT_EQ(bed.window->SetRootControlByName(u"main"), S_OK);
    const RCPtr<RecordingClient> client(new RecordingClient());
    client->Subscribe(bed.window, u"NID_TEST_COMMAND", 0);
    client->Subscribe(bed.window, NID_IDLE, 0);

    const KeyCode key = bed.window->GetHotKeyManager()->GetFirstKeyCode(u"NID_TEST_COMMAND");
    ASSERT_FALSE(key.IsEmpty());
    EXPECT_EQ(bed.window->GetHotKeyManager()->PostCommandForKey(key), S_OK);
    EXPECT_TRUE(client->received.empty()) << "posted, not delivered";
    EXPECT_FALSE(bed.window->ProcessIdle(true));
    EXPECT_EQ(client->received, (std::vector<std::string>{"NID_TEST_COMMAND", "NID_IDLE"}));
    client->UnsubscribeAll();
}

TEST_F(RootWindowTest, ACloseRequestEndsTheWindowAtTheNextIdlePassEvenWhenTheWindowGoesThere) {
    ASSERT_EQ(bed.window->SetRootControlByName(u"main"), S_OK);
    const int alive = TestControl::alive;
    // As the OS window does when it is destroyed: let go of the services, then of the window. The window
    // holds itself until its idle pass is over.
    int aliveInHook = 0;
    bed.services.endModalHook = [&](int32_t) {
        bed.window->DetachServices();
        bed.window = nullptr;
        // Counted after the last outside reference is gone, to show that the tree is still whole
        // while the window is in its idle pass.
        aliveInHook = TestControl::alive;
    };
    EXPECT_EQ(bed.window->RequestClose(7), S_OK);
    bed.services.TakeCalls();
    // The hook clears bed.window during the call, so the call goes through a raw pointer.
    LRootWindow* window = bed.window.Get();
    window->ProcessIdle(false);
    EXPECT_EQ(bed.services.TakeCalls(), std::vector<std::string>{"EndModal(7)"});
    EXPECT_FALSE(bed.window);
    EXPECT_EQ(aliveInHook, alive);
    // The skin's main tree has 4 controls, and they are gone by the time ProcessIdle has returned.
    EXPECT_EQ(TestControl::alive, alive - 4) << "the window took its tree";
}

TEST_F(RootWindowTest, TheSystemCloseClosesADialogWith2AndAsksAnyOtherRootControlToClose) {
    ASSERT_EQ(bed.window->SetRootControlByName(u"dialog"), S_OK);
    const auto& dialog = dynamic_cast<const TestDialog&>(*bed.window->GetRootControl());
    bed.window->CloseFromSystem();
    EXPECT_EQ(dialog.closedWith, 2);
    // The idle pass would carry out a close request; none is pending, as the dialog was merely
    // told to close with 2.
    bed.window->ProcessIdle(false);
    EXPECT_FALSE(Called(bed.services.TakeCalls(), "EndModal(2)")) << "the dialog decides";

    ASSERT_EQ(bed.window->SetRootControlByName(u"main"), S_OK);
    bed.window->CloseFromSystem();
    bed.services.TakeCalls();
    bed.window->ProcessIdle(false);
    // The log was emptied after CloseFromSystem, so this call can come from the idle pass alone.
    EXPECT_EQ(bed.services.TakeCalls(), std::vector<std::string>{"EndModal(0)"});
    bed.window->ProcessIdle(false);
    EXPECT_TRUE(bed.services.TakeCalls().empty()) << "a request is carried out once";
}

TEST_F(RootWindowTest, AfterItsServicesAreDetachedNothingReachesTheOSWindow) {
    bed.window->DetachServices();
    EXPECT_FALSE(bed.window->GetServices());
    // A root control can still be set without services; just its effects on the OS window, such as
    // the title, fall away.
    ASSERT_EQ(bed.window->SetRootControlByName(u"main"), S_OK);
    EXPECT_EQ(bed.window->RequestClose(1), E_FAIL);
    bed.window->CloseFromSystem();
    bed.window->ProcessIdle(true);
    // With no services to ask, the window answers with a fixed rectangle of 1024 by 768.
    EXPECT_EQ(bed.window->GetScreenRect(), (RectT<int32_t>{0, 0, 1024, 768}));
    bed.window->SetScreenRect({1, 2, 3, 4});
    EXPECT_TRUE(bed.services.calls.empty());
}

TEST_F(RootWindowTest, TheRootControlFillsTheClientAreaAndTakesTheFocusOfAFocusedWindow) {
    bed.services.focus = false;
    ASSERT_EQ(bed.window->SetRootControlByName(u"main"), S_OK);
    const std::vector<std::string> calls = bed.services.TakeCalls();
    EXPECT_TRUE(Called(calls, "SetFocus()")) << "a window without the focus is asked to take it";
    // On both axes the offset is 0 and the size is the whole of the frame, so the control is laid
    // out relative to the window and not by a size of its own.
    const RCPtr<LLayoutDescriptor>& layout = bed.window->GetRootControl()->GetLayout();
    for (const LLayoutDescriptor::PositionRule* position : {&layout->xPosition, &layout->yPosition}) {
        EXPECT_EQ(position->reference, LLayoutDescriptor::kPositionFrame1);
        EXPECT_EQ(position->absolute, 0);
    }
    for (const LLayoutDescriptor::SizeRule* size : {&layout->xSize, &layout->ySize}) {
        EXPECT_EQ(size->reference, LLayoutDescriptor::kSizeFrame1);
        EXPECT_EQ(size->relative, 1.0f);
    }
    EXPECT_EQ(bed.window->GetScreenRect(), (RectT<int32_t>{100, 50, 400, 311}));
}

} // namespace
} // namespace OV
