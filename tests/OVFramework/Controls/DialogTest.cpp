/*
 * Tests how a dialog closes: it first asks its listeners, who may stop it, and only when a window
 * takes the close does it announce that it has closed and call its own hook. Listener and dialog
 * write into one log, so their order can be compared. The recorded service calls show whether the
 * window was ended, and debug lines are caught in a global list.
 */
#include "OVFramework/ObjectBase/DebugReport.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"
#include "tests/Support/ControlHarness.h"
#include "tests/Support/NotingDialog.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OV {
namespace {

// Global because the writer lambda captures nothing; the constructor clears it for each test.
std::vector<std::string> g_debugLines;

class DialogTest : public testing::Test {
protected:
    DialogTest() {
        harness.Register(u"Test.Dialog", &NotingDialog::Create);
        SetDebugLineWriter([](std::string_view line) { g_debugLines.emplace_back(line); });
        g_debugLines.clear();
    }
    // The writer outlives the fixture unless it is reset. Unsubscribing comes while the members
    // still exist, because the listener's action uses this fixture.
    ~DialogTest() override {
        SetDebugLineWriter(nullptr);
        listener->UnsubscribeAll();
    }

    // The dialog noting its close into the log, with a listener that vetoes while the test says so.
    NotingDialog& Listen(const RCPtr<LControl>& control) {
        auto& dialog = dynamic_cast<NotingDialog&>(*control);
        dialog.log = &log;
        const RCPtr<LNotificationDistributor> sender(&dialog);
        listener->Subscribe(sender, u"NID_DIALOG_CLOSING", 0);
        listener->Subscribe(sender, u"NID_DIALOG_CLOSED", 0);
        // Notifications without LCancelArgs give a null cast and are left alone. The flag is read
        // at each delivery, so a test can change it between two closes.
        listener->action = [this](LRecorder&, const RCPtr<LNotification>& notification) {
            if (auto* args = dynamic_cast<LCancelArgs*>(notification->GetData().Get()))
                args->cancel = veto;
        };
        return dialog;
    }

    // Taking the calls removes them, so a later question sees only newer ones.
    bool EndedWith(int32_t result) {
        harness.Idle();
        const std::vector<std::string> calls = harness.services.TakeCalls();
        return std::find(calls.begin(), calls.end(), "EndModal(" + std::to_string(result) + ")") !=
               calls.end();
    }

    TestSupport::ControlHarness harness{
        ScrollSkin::Skin("<SubControl Name=\"dialog\" Class=\"Test.Dialog\" XPositionToControl=\"Screen\" "
                         "YPositionToControl=\"Screen\" XSizeAbs=\"200\" YSizeAbs=\"100\"/>")};
    DeliveryLog log;
    bool veto = false;
    RCPtr<LRecorder> listener = LRecorder::Create("listener", &log);
};

TEST_F(DialogTest, AVetoKeepsTheWindowAndThatCallsResultThenAnUnstoppedCloseEndsItWithTheHookLast) {
    NotingDialog& dialog = Listen(RCPtr<LControl>(&harness.Show(u"dialog")));
    veto = true;
    dialog.Close(5);
    EXPECT_EQ(log, std::vector<std::string>{"listener:NID_DIALOG_CLOSING"});
    // The veto stops the close, yet the result passed to it stays stored.
    EXPECT_EQ(dialog.GetDialogResult(), 5);
    EXPECT_FALSE(EndedWith(5));
    EXPECT_EQ(harness.window->GetRootControl().Get(), &dialog);

    log.clear();
    veto = false;
    dialog.Close(6);
    EXPECT_EQ(log, (std::vector<std::string>{"listener:NID_DIALOG_CLOSING", "listener:NID_DIALOG_CLOSED",
                                             "dialog:OnClosed"}));
    EXPECT_TRUE(EndedWith(6));
    EXPECT_TRUE(g_debugLines.empty());
}

TEST_F(DialogTest, ACloseThatNoWindowTakesStopsAfterClosingWithItsResultAndOneDebugLine) {
    struct Case {
        const char* name;
        bool shown;
    };
    for (const Case test : {Case{"no root window", false}, Case{"a window without services", true}}) {
        log.clear();
        g_debugLines.clear();
        // Make gives a control that is in no window; Show puts it into one, whose services are
        // detached below.
        const RCPtr<LControl> control =
            test.shown ? RCPtr<LControl>(&harness.Show(u"dialog")) : harness.Make(u"dialog");
        NotingDialog& dialog = Listen(control);
        if (test.shown)
            harness.window->DetachServices();
        dialog.Close(3);
        EXPECT_EQ(log, std::vector<std::string>{"listener:NID_DIALOG_CLOSING"}) << test.name;
        EXPECT_EQ(dialog.GetDialogResult(), 3) << test.name;
        EXPECT_EQ(g_debugLines.size(), 1u) << test.name;
        // The listener serves both rows, so it must let go of this dialog before Listen subscribes
        // it to the next.
        listener->UnsubscribeAll();
    }
}

} // namespace
} // namespace OV
