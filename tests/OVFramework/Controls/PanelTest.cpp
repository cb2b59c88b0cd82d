/*
 * Checks how Tab, other keys and the mouse wheel travel between a panel, its children, its
 * siblings and the window. One skin document, put together by string helpers, holds three
 * top-level controls; a test picks one, sends input and reads the result from the focused
 * control's name, a scroll bar's value, a scroll offset or the harness's record. The window's and
 * the application's recorders write to that same record, so an entry's prefix tells who got the
 * command.
 */
#include "tests/OVFramework/Controls/ScrollSkin.h"

#include "OVFramework/System/GlobalHotKeyManager.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using ScrollSkin::ScrollWindow;

// The Windows virtual-key code sits from bit 16 up, beside the flags: Tab is 9, so 9 << 16 adds
// 0x90000.
constexpr uint32_t kTab = KeyCode::kKeyDown | (9u << 16);
constexpr uint32_t kBackTab = KeyCode::kShift | kTab;
constexpr uint32_t kHome = KeyCode::kKeyDown | (0x24u << 16);
constexpr uint32_t kEnd = KeyCode::kKeyDown | (0x23u << 16);
constexpr uint32_t kF3 = KeyCode::kKeyDown | (0x72u << 16);
constexpr uint32_t kF4 = KeyCode::kKeyDown | (0x73u << 16);

// A negative tabStop keeps the field out of the Tab order, as with "n1" and "n2". The name goes
// into the XML unescaped, so it must hold no markup characters.
std::string Field(const std::string& name, int y, int tabStop) {
    return "<SubControl Name=\"" + name + "\" Class=\"Test.Plain\" TabStop=\"" + std::to_string(tabStop) +
           "\" YPositionAbs=\"" + std::to_string(y) + "\" XSizeAbs=\"50\" YSizeAbs=\"20\"><Skin Name=\"" +
           name + "\" LookList=\"Page\"/></SubControl>";
}

std::string TopLevel(const std::string& name, const std::string& className, const std::string& content) {
    return "<SubControl Name=\"" + name + "\" Class=\"" + className +
           "\" XPositionToControl=\"Screen\" YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\">"
           "<Skin Name=\"" +
           name + "\" LookList=\"Page\"/>" + content + "</SubControl>";
}

// The control's name ends the table's ID, so one call binds F3 for one top-level control; "stuck"
// gets no table.
std::string WindowKey(const std::string& control) {
    return "<StringTable ID=\"Sprayline|" + control +
           "\"><String ID=\"GHK.NID_WINDOW_KEY\"><Locale LCID=\"9\">VKEY_F3</Locale></String></StringTable>";
}

// "window" holds "before", the panel "nested" (fields "a" and "b" and the bar "keys"), "after", the bar
// "side" and "outer", a view too short for its content, around "inner", a panel whose content fits. "top" is
// a top-level panel of two fields; in "stuck", a top-level panel, no child but "gone" may take the focus.
// The window and "top" bind F3.
const std::string kPanelDocument = ScrollSkin::Skin(
    TopLevel(
        "window", "Test.Plain",
        Field("before", 0, 1) +
            "<SubControl Name=\"nested\" Class=\"Framework.Panel\" TabStop=\"2\" YPositionAbs=\"30\" "
            "XSizeAbs=\"200\" YSizeAbs=\"100\"><Skin Name=\"nested\" LookList=\"Page\"/>" +
            Field("a", 0, 1) + Field("b", 30, 2) +
            ScrollSkin::Bar("keys", true,
                            "TabStop=\"3\" XPositionAbs=\"150\" XSizeAbs=\"12\" YSizeAbs=\"100\"") +
            "</SubControl>" + Field("after", 140, 3) +
            ScrollSkin::Bar("side", true, "XPositionAbs=\"380\" XSizeAbs=\"12\" YSizeAbs=\"100\"") +
            ScrollSkin::ScrollingPanel(
                "outer",
                "TabStop=\"-4\" XPositionAbs=\"200\" YPositionAbs=\"150\" XSizeAbs=\"150\" YSizeAbs=\"100\"",
                ScrollSkin::Tile("tall", 0, 0, 100, 300, "Red") +
                    "<SubControl Name=\"inner\" Class=\"Framework.Panel\" XPositionAbs=\"10\" "
                    "YPositionAbs=\"10\" XSizeAbs=\"80\" YSizeAbs=\"60\"><Skin Name=\"inner\" "
                    "LookList=\"Page\"/>" +
                    ScrollSkin::Tile("innerTile", 5, 5, 20, 20, "Green") + "</SubControl>")) +
        TopLevel("top", "Framework.Panel", Field("x", 0, 1) + Field("y", 30, 2)) +
        TopLevel("stuck", "Framework.Panel", Field("gone", 0, 1) + Field("n1", 30, -2) + Field("n2", 60, -1)),
    WindowKey("window") + WindowKey("top"));

class PanelTest : public ScrollWindow, public testing::Test {
protected:
    PanelTest() : ScrollWindow(kPanelDocument) {}

    std::string Focus() const {
        const RCPtr<LControl> focus = harness.window->GetFocusControl();
        return focus ? focus->GetName().ToUTF8().GetBuffer() : "none";
    }

    LScrollbar& Bar(const char16_t* name) const { return dynamic_cast<LScrollbar&>(harness.Find(name)); }

    // Notes the window's and the application's commands in the harness's record.
    void ListenToKeys() {
        windowKeys->Subscribe(harness.window, u"NID_WINDOW_KEY", 0);
        harness.application.hotKeyManager = LGlobalHotKeyManager::Create(applicationKeys);
        // F3 is bound here as well as in the window's table, so that a test can tell which lookup
        // wins; F4 is bound only here.
        harness.application.hotKeyManager->AddBinding(KeyCode(kF3, 0, 0), u"NID_APPLICATION_KEY");
        harness.application.hotKeyManager->AddBinding(KeyCode(kF4, 0, 0), u"NID_APPLICATION_KEY");
    }

    RCPtr<LRecorder> windowKeys = LRecorder::Create("window", &harness.notifications);
    RCPtr<LRecorder> applicationKeys = LRecorder::Create("application", &harness.notifications);
};

TEST_F(PanelTest, TabLeavesANestedPanelAtItsEndsWhileATopLevelPanelCycles) {
    struct Case {
        const char16_t* root;
        const char16_t* from;
        uint32_t key;
        const char* to;
    };
    // "nested" has TabStop 2, between "before" and "after", so Tab from "b" goes on to "after".
    // The bar "keys" has TabStop 3 inside the panel but takes no focus, or "b" would lead to it.
    // "top" has no siblings to leave for, so "y" wraps to "x".
    const Case cases[] = {
        {u"window", u"a", kTab, "b"},          {u"window", u"b", kTab, "after"},
        {u"window", u"a", kBackTab, "before"}, {u"window", u"before", kTab, "a"},
        {u"window", u"after", kBackTab, "b"},  {u"top", u"y", kTab, "x"},
        {u"top", u"x", kBackTab, "y"},         {u"top", u"x", kTab, "y"},
    };
    for (const Case& test : cases) {
        if (harness.window->GetRootControl()->GetName() != test.root)
            harness.Show(test.root);
        harness.Find(test.from).SetFocus(true);
        harness.Key(test.key);
        EXPECT_EQ(Focus(), test.to) << WString(test.from).ToUTF8().GetBuffer() << " " << std::hex << test.key;
    }
}

TEST_F(PanelTest, AKeyThatASiblingDoesNotWantReachesThePanelsChildrenAndOneTheyDoNotWantGoesOn) {
    LScrollbar& keys = Bar(u"keys");
    LScrollbar& side = Bar(u"side");
    harness.Find(u"before").SetFocus(true);
    harness.Key(kEnd);
    // "before" leaves End unused, and the sibling panel offers it to its children, where "keys"
    // jumps to its end, 1.
    EXPECT_EQ(keys.GetValue(), 1);
    harness.Key(kHome);
    EXPECT_EQ(keys.GetValue(), 0);
    EXPECT_EQ(side.GetValue(), 0) << "the panel's bar took them";
    // From inside the panel, a key its children leave goes to the panel's siblings.
    keys.SetKeyMask(0);
    // With an empty key mask "keys" takes nothing, so End climbs out of the panel and moves "side"
    // from 0 to 1.
    harness.Find(u"a").SetFocus(true);
    harness.Key(kEnd);
    EXPECT_EQ(side.GetValue(), 1);
    EXPECT_EQ(keys.GetValue(), 0);
}

TEST_F(PanelTest, ATopLevelPanelLooksAKeyUpInItsWindowsKeysBeforeTheApplications) {
    harness.Show(u"top");
    ListenToKeys();
    harness.Find(u"x").SetFocus(true);
    harness.Key(kF3);
    harness.Key(kF4);
    // F3 is absent although the application binds it too: the window's table claimed it, and its
    // command waits for the next idle, while F4 was delivered at once.
    EXPECT_EQ(harness.TakeNotifications(), std::vector<std::string>{"application:NID_APPLICATION_KEY"});
    harness.Idle();
    EXPECT_EQ(harness.TakeNotifications(), std::vector<std::string>{"window:NID_WINDOW_KEY"});
}

TEST_F(PanelTest, TheTabSearchOfATopLevelPanelEndsWhenNoOtherChildCanTakeTheFocus) {
    LControl& stuck = harness.Show(u"stuck");
    LControl& gone = harness.Find(u"gone");
    gone.SetFocus(true);
    // Disabled only after it took the focus, so the search starts from a child that can no longer
    // be its own result.
    gone.SetEnabled(false);
    for (const uint32_t key : {kTab, kBackTab}) {
        const RCPtr<LKeyParam> param = LKeyParam::Create(key, 0, 0, 1);
        // MoveFocus is called directly here, so the path is filled by hand: the starting child is
        // entry 0, and the panel then adds itself as entry 1.
        param->path.Add(RCPtr<LControl>(&gone));
        EXPECT_EQ(stuck.MoveFocus(param), S_OK);
        // Passed on as when nothing was found; there is nothing above.
        ASSERT_EQ(param->path.GetCount(), 2u);
        EXPECT_EQ(param->path.GetItem(1)->Get(), &stuck);
    }
}

TEST_F(PanelTest, AWheelThatAPanelWithoutBarsLeavesScrollsTheViewAroundIt) {
    LScrollView& outer = dynamic_cast<LScrollView&>(harness.Find(u"outer"));
    ASSERT_TRUE(outer.IsScrollBarShown(LScrollView::kVertical));
    // The tile ends at 5 + 20 = 25 in a panel 60 high, so "inner" has nothing to scroll.
    EXPECT_FALSE(dynamic_cast<LScrollView&>(harness.Find(u"inner")).IsScrollBarShown(LScrollView::kVertical));
    // The line step of 100 visible of 300 is a twentieth of the 200 hidden.
    harness.Wheel({220, 170}, 0);
    EXPECT_EQ(outer.GetScrollOffset(), (PointT<double>{0, 10}));
    // The view moved by 10, so the point goes from y 170 to 160 to stay over the same spot of
    // "inner"; direction 1 undoes direction 0.
    harness.Wheel({220, 160}, 1);
    EXPECT_EQ(outer.GetScrollOffset(), (PointT<double>{0, 0}));
}

} // namespace
} // namespace OV
