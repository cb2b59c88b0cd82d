/*
 * Drives the titles of a menu bar with a simulated pointer and checks which popup shows, where it
 * stands, which look each title has and which command reaches the window. BarWindow supplies the
 * bar, and its Open presses a title, so a second Open on the same title closes the menu again.
 * Commands records the chosen items; tests run Idle before they read its log.
 */
#include "OVFramework/Controls/ComboMenu.h"
#include "OVFramework/Notification/Notification.h"
#include "tests/OVFramework/Controls/MenuSkin.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using MenuSkin::BarWindow;
using MenuSkin::ItemPoint;

constexpr int32_t kNormalLook = 0;
constexpr int32_t kPointerOverLook = 1;
constexpr int32_t kOpenLook = 2;
constexpr int32_t kDisabledLook = 3;

// Notes the commands that reach the window's clients.
struct Commands {
    // One recorder is registered for five identifiers. A command with another identifier leaves no
    // entry, so a test with a new menu item has to add it here.
    explicit Commands(BarWindow& window) : window(window) {
        for (const char16_t* id : {u"NID_OPEN", u"NID_COPY", u"NID_GRID", u"NID_WRAP", u"NID_FIRST"})
            window.harness.window->RegisterClient(recorder, id, 0);
    }
    // The recorder writes into log through a pointer, so the window must let go of it before log
    // is destroyed. This also requires the BarWindow to be declared before the Commands in a test.
    ~Commands() { window.harness.window->UnregisterClient(recorder); }

    BarWindow& window;
    DeliveryLog log;
    // Declared after log because it is given the address of log; destruction then runs in the
    // reverse order.
    RCPtr<LRecorder> recorder = LRecorder::Create("window", &log);
};

RCPtr<LMenuDescriptor> MenuOf(const std::u16string& label, const char16_t* identifier = u"NID_OPEN") {
    const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::Create();
    menu->AddItem(0, label.c_str(), identifier, true, false);
    return menu;
}

TEST(ComboMenuTest, AtTheRightEdgeThePopupMovesLeftAndAWiderOneStartsAtTheLeftEdge) {
    const struct {
        const char* name;
        std::u16string label;
        const char16_t* identifier;
        bool wider;
    } cases[] = {{"narrow", u"About", u"NID_OPEN", false},
                 {"wide", std::u16string(80, u'W'), u"NID_OPEN", true},
                 // The editor's longer label widens the popup as it shows.
                 {"relabelled", u"About", u"NID_LONG", false}};
    for (const auto& item : cases) {
        BarWindow window;
        LPopupMenu& popup = window.Popup(u"edgeMenu");
        ASSERT_EQ(popup.SetMenu(MenuOf(item.label, item.identifier)), S_OK);
        window.Open(u"edgeMenu");
        ASSERT_TRUE(popup.IsShowing(true)) << item.name;
        // Confirms that the label really gives the width the case is about, whatever font is used:
        // 80 letters W must exceed the 400 of the window, and "About" must not.
        ASSERT_EQ(popup.GetRect().width > 400, item.wider) << item.name;
        const double left = popup.GetPositionInRoot().x;
        // A popup 90 wide would start at 400 - 90 = 310. One wider than the window has no such
        // place and starts at 0. For the relabelled case, the place must come from the width after
        // the label has changed.
        EXPECT_EQ(left, item.wider ? 0 : 400 - popup.GetRect().width) << item.name;
        // Closed and opened again, it starts from the skin's place once more.
        window.Open(u"edgeMenu");
        EXPECT_FALSE(popup.IsShowing(false)) << item.name;
        window.Open(u"edgeMenu");
        EXPECT_EQ(popup.GetPositionInRoot().x, left) << item.name;
    }
}

TEST(ComboMenuTest, ThePointerOnANeighbouringTitleMovesTheOpenMenuThere) {
    BarWindow window;
    LPopupMenu& file = window.Open(u"File");
    EXPECT_EQ(window.Title(u"File").GetActiveLookIndex(), kOpenLook);
    // No button is pressed here: while one menu is open, moving onto the next title is enough to
    // close it, open the other and hand over the focus.
    window.harness.Move(window.TitlePoint(u"View"));
    LPopupMenu& view = window.Popup(u"View");
    EXPECT_FALSE(file.IsShowing(false));
    EXPECT_TRUE(view.IsShowing(true));
    EXPECT_TRUE(view.HasFocus());
    EXPECT_EQ(window.Title(u"File").GetActiveLookIndex(), kNormalLook);
    EXPECT_EQ(window.Title(u"View").GetActiveLookIndex(), kOpenLook);
    // Nothing open: the pointer only lights a title up.
    window.Open(u"View");
    EXPECT_FALSE(view.IsShowing(false));
    EXPECT_EQ(window.Title(u"View").GetActiveLookIndex(), kPointerOverLook);
    window.harness.Move(window.TitlePoint(u"File"));
    EXPECT_FALSE(file.IsShowing(false));
    EXPECT_EQ(window.Title(u"File").GetActiveLookIndex(), kPointerOverLook);
}

TEST(ComboMenuTest, ADisabledTitleShowsLookThreeAndNeverOpens) {
    BarWindow window;
    LComboMenu& title = window.Title(u"View");
    title.SetEnabled(false);
    EXPECT_EQ(title.GetActiveLookIndex(), kDisabledLook);
    window.Open(u"View");
    EXPECT_EQ(title.GetActiveLookIndex(), kDisabledLook);
    EXPECT_FALSE(window.Popup(u"View").IsShowing(false));
    // Not even when the pointer comes from an open neighbour.
    window.Open(u"File");
    // The open menu stays as it is, because a disabled title neither takes it over nor closes it.
    window.harness.Move(window.TitlePoint(u"View"));
    EXPECT_EQ(title.GetActiveLookIndex(), kDisabledLook);
    EXPECT_TRUE(window.Popup(u"File").IsShowing(true));
}

TEST(ComboMenuTest, PressDragAndReleaseOnAnItemChoosesIt) {
    BarWindow window;
    Commands commands(window);
    window.harness.Move(window.TitlePoint(u"File"));
    // The popup opens on the press, not on the release, so one held press can go on into the
    // items.
    window.harness.Press(window.TitlePoint(u"File"));
    LPopupMenu& popup = window.Popup(u"File");
    ASSERT_TRUE(popup.IsShowing(true));
    window.harness.Move(ItemPoint(popup, 0));
    window.harness.Release(ItemPoint(popup, 0));
    // The popup is gone as soon as the button is released, before Idle runs.
    EXPECT_FALSE(popup.IsShowing(false));
    window.harness.Idle();
    EXPECT_EQ(commands.log, std::vector<std::string>{"window:NID_OPEN"});
}

TEST(ComboMenuTest, ADragLeavingTheMenuForAnotherTitleGoesOnInThatTitlesMenu) {
    BarWindow window;
    Commands commands(window);
    window.harness.Move(window.TitlePoint(u"File"));
    window.harness.Press(window.TitlePoint(u"File"));
    // Passing over an item of the first menu must not choose it: the log at the end holds only the
    // command of the item under the release.
    window.harness.Move(ItemPoint(window.Popup(u"File"), 0));
    window.harness.Move(window.TitlePoint(u"View"));
    LPopupMenu& view = window.Popup(u"View");
    ASSERT_TRUE(view.IsShowing(true));
    EXPECT_FALSE(window.Popup(u"File").IsShowing(false));
    window.harness.Move(ItemPoint(view, 1));
    window.harness.Release(ItemPoint(view, 1));
    window.harness.Idle();
    EXPECT_EQ(commands.log, std::vector<std::string>{"window:NID_WRAP"});
}

// The window system tells of the window's activation after the click that activated it (X sends its focus
// event once the press is read): a menu that the click opened stays open and its item is chosen.
TEST(ComboMenuTest, TheWindowsActivationAfterTheClickThatOpenedTheMenuLeavesItOpen) {
    BarWindow window;
    Commands commands(window);
    // Puts the two events in the late order: the window is inactive, the click opens the menu, and
    // only then does the activation arrive. Restoring the focus must not take it from the popup,
    // which would close it.
    window.harness.window->LoseFocus();
    LPopupMenu& popup = window.Open(u"File");
    window.harness.window->RestoreFocus();
    ASSERT_TRUE(popup.IsShowing(true));
    EXPECT_TRUE(popup.HasFocus());
    window.Click(ItemPoint(popup, 0));
    window.harness.Idle();
    EXPECT_EQ(commands.log, std::vector<std::string>{"window:NID_OPEN"});
}

TEST(ComboMenuTest, ASecondPressClosesTheMenuWithoutOpeningItAgain) {
    BarWindow window;
    LPopupMenu& popup = window.Open(u"File");
    ASSERT_TRUE(popup.IsShowing(true));
    window.Open(u"File");
    // Gives any work left by the press a chance to run, so that a delayed reopening would show up
    // in the next check.
    window.harness.Idle();
    EXPECT_FALSE(popup.IsShowing(false));
    EXPECT_EQ(window.Title(u"File").GetActiveLookIndex(), kPointerOverLook);
    // The third press opens it again.
    window.Open(u"File");
    EXPECT_TRUE(popup.IsShowing(true));
}

} // namespace
} // namespace OV
