#include "OVFramework/Controls/PopupMenu.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/System/GlobalHotKeyManager.h"
#include "tests/OVFramework/Controls/MenuSkin.h"
#include "tests/Support/Golden.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OV {
namespace {

using MenuSkin::MenuOwner;
using MenuSkin::MenuWindow;

constexpr uint32_t kDown = 0x20280000;
constexpr uint32_t kLeft = 0x20250000;
constexpr uint32_t kRight = 0x20270000;
constexpr uint32_t kEscape = 0x201B0000;
constexpr uint32_t kEnter = 0x200D0000;
constexpr uint32_t kEndKey = 0x20230000;

TEST(PopupMenuTest, ShowsTheOwnersMenuWithHotKeysStatesAndHeight) {
    MenuWindow window;
    LPopupMenu& popup = window.Open({40, 20});
    ASSERT_TRUE(popup.IsShowing(true));
    ASSERT_EQ(popup.GetItemCount(), 8);
    const char* hotKeys[] = {"", "Ctrl+C", "Ctrl+V", "", "Ctrl+F", "", "", ""};
    for (int32_t index = 0; index < 8; ++index)
        EXPECT_EQ(Printable(popup.GetMenu()->GetItem(index)->GetHotKeyText()), hotKeys[index]) << index;
    // The separator and the item the owner disabled are never the caret; the checked one shows its mark.
    EXPECT_FALSE(popup.IsItemSelectable(3));
    EXPECT_FALSE(popup.IsItemSelectable(7));
    EXPECT_TRUE(popup.IsItemChecked(6));
    EXPECT_TRUE(popup.IsItemMarked(5));
    const double nonClient = popup.GetRect().height - popup.GetClientRect(-1).height;
    EXPECT_EQ(popup.GetRect().height - nonClient, 7 * popup.GetItemHeight() + 7);
    EXPECT_EQ(popup.GetItemRect(3).height, 7);
}

TEST(PopupMenuTest, AChosenCommandReachesTheOwnerOnceAndTheMenuCloses) {
    MenuWindow window;
    LPopupMenu& popup = window.Open({40, 20});
    const PointT<int32_t> copy = window.ItemPoint(popup, 1);
    window.harness.Move(copy);
    window.harness.Press(copy);
    window.harness.Release(copy);
    window.harness.Idle();
    EXPECT_EQ(window.Owner().commands, std::vector<std::string>{"NID_COPY in Cut at 1"});
    EXPECT_FALSE(window.Owner().FindChildByName(u"contextMenu"));
}

// The activation of the window that a right click brought comes after the click: the menu stays open.
TEST(PopupMenuTest, TheWindowsActivationAfterTheClickThatOpenedTheMenuLeavesItOpen) {
    MenuWindow window;
    window.harness.window->LoseFocus();
    LPopupMenu& popup = window.Open({40, 20});
    window.harness.window->RestoreFocus();
    ASSERT_TRUE(popup.IsShowing(true));
    EXPECT_TRUE(popup.HasFocus());
}

TEST(PopupMenuTest, KeysOpenAndCloseSubmenusAndEscapeClosesTheChain) {
    MenuWindow window;
    LPopupMenu& popup = window.Open({40, 20});
    // Down passes the separator.
    for (int step = 0; step < 5; ++step)
        window.harness.Key(kDown);
    ASSERT_EQ(popup.GetCaretIndex(), 5);
    // Enter on an item with sub-items opens its submenu, as Right does, and nothing closes.
    window.harness.Key(kEnter);
    ASSERT_TRUE(popup.GetOpenSubPopup());
    EXPECT_TRUE(popup.IsShowing(true));
    EXPECT_EQ(popup.GetOpenSubPopup()->GetCaretIndex(), 0);
    EXPECT_TRUE(window.Owner().commands.empty());
    window.harness.Key(kLeft);
    EXPECT_FALSE(popup.GetOpenSubPopup());
    EXPECT_TRUE(popup.IsShowing(true));
    window.harness.Key(kRight);
    ASSERT_TRUE(popup.GetOpenSubPopup());
    window.harness.Key(kEscape);
    window.harness.Idle();
    EXPECT_FALSE(window.Owner().FindChildByName(u"contextMenu"));
    EXPECT_TRUE(window.Owner().commands.empty());
}

TEST(PopupMenuTest, HoverOpensASubmenuAfter250MillisecondsAndClosesItAsLate) {
    MenuWindow window;
    LPopupMenu& popup = window.Open({40, 20});
    window.harness.Move(window.ItemPoint(popup, 5));
    window.harness.Idle(250);
    EXPECT_FALSE(popup.GetOpenSubPopup());
    window.harness.Idle(1);
    ASSERT_TRUE(popup.GetOpenSubPopup());
    // Onto a plain item: the submenu stays 250 ms; coming back stops the timer.
    window.harness.Move(window.ItemPoint(popup, 4));
    window.harness.Idle(200);
    EXPECT_TRUE(popup.GetOpenSubPopup());
    window.harness.Move(window.ItemPoint(popup, 5));
    window.harness.Idle(300);
    EXPECT_TRUE(popup.GetOpenSubPopup());
    window.harness.Move(window.ItemPoint(popup, 4));
    window.harness.Idle(251);
    EXPECT_FALSE(popup.GetOpenSubPopup());
}

TEST(PopupMenuTest, AHoveredItemsStatusTextReachesTheApplication) {
    MenuWindow window;
    LPopupMenu& popup = window.Open({40, 20});
    window.harness.Move(window.ItemPoint(popup, 4));
    EXPECT_EQ(Printable(window.harness.application.statusText), "Looks for a text");
    window.harness.Move(window.ItemPoint(popup, 2));
    EXPECT_EQ(Printable(window.harness.application.statusText), "");
}

TEST(PopupMenuTest, TheOwnersChangedLabelWidensThePopup) {
    MenuWindow window;
    const double narrow = window.Open({40, 20}).GetRect().width;
    window.harness.Key(kEscape);
    window.harness.Idle();
    window.Owner().cutLabel = u"Cut the whole selection away";
    LPopupMenu& popup = window.Open({40, 20});
    EXPECT_EQ(Printable(popup.GetItemText(0)), "Cut the whole selection away");
    EXPECT_GT(popup.GetRect().width, narrow);
}

// The height formula, the separator's own height and the last item inside the client area.
void ExpectLaidOut(const LPopupMenu& popup, const char* when) {
    const RectT<double> client = popup.GetClientRect(-1);
    EXPECT_EQ(client.height, 7 * popup.GetItemHeight() + 7) << when;
    EXPECT_EQ(popup.GetItemRect(3).height, 7) << when;
    const RectT<double> last = popup.GetItemRect(7);
    EXPECT_EQ(last.y + last.height, client.height) << when;
}

TEST(PopupMenuTest, LayingOutAgainKeepsTheSeparatorThinAndTheLastItemInside) {
    MenuWindow window;
    LPopupMenu& popup = window.Open({40, 20});
    ExpectLaidOut(popup, "shown");
    // Looks chosen from outside, as a window chooses its controls' first looks, leave the state to decide.
    TestSupport::ControlHarness::SelectFirstLooks(popup);
    popup.LayoutMenu();
    ExpectLaidOut(popup, "laid out twice");
    TestSupport::ControlHarness::SelectFirstLooks(popup);
    LMenuItemInfo information;
    popup.GetMenu()->GetItemInfo(0, information);
    information.text = u"Cut the whole selection away";
    ASSERT_EQ(popup.ApplyItemState(0, information), S_OK);
    ExpectLaidOut(popup, "relabelled");
}

TEST(PopupMenuTest, AtTheWindowsEdgesThePopupStaysInsideAndItsSubmenuOpensLeft) {
    MenuWindow window;
    LPopupMenu& popup = window.Open({380, 220}, u"edge");
    const PointT<double> origin = popup.GetPositionInRoot();
    EXPECT_EQ(origin.x + popup.GetRect().width, 400);
    EXPECT_EQ(origin.y + popup.GetRect().height, 311);
    window.harness.Move(window.ItemPoint(popup, 5));
    window.harness.Idle(300);
    ASSERT_TRUE(popup.GetOpenSubPopup());
    const LPopupMenu& view = *popup.GetOpenSubPopup();
    EXPECT_EQ(view.GetPositionInRoot().x + view.GetRect().width, origin.x);
    EXPECT_LE(view.GetPositionInRoot().y + view.GetRect().height, 311);
}

// A menu taller than the window stays inside it and scrolls with its bar: End shows the last item.
TEST(PopupMenuTest, AMenuTallerThanTheWindowScrollsWithItsBar) {
    MenuWindow window;
    const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::Create();
    for (int32_t index = 0; index < 40; ++index)
        menu->AddItem(index, WString(u"Item"), u"NID_MANY", true, false);
    window.Owner().SetContextMenu(menu);
    LPopupMenu& popup = window.Open({40, 20});
    ASSERT_EQ(popup.GetItemCount(), 40);
    // Item controls only for what shows, one more for a part of an item: the pool, not one per item.
    EXPECT_LE(popup.GetItemControlCount(), 311 / popup.GetItemHeight() + 2);
    EXPECT_GE(popup.GetPositionInRoot().y, 0);
    EXPECT_LE(popup.GetPositionInRoot().y + popup.GetRect().height, 311);
    const RCPtr<LControl> bar = popup.FindChildByName(u"vBar");
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->IsShowing(true));
    window.harness.Key(kEndKey);
    EXPECT_GT(popup.GetScrollOffset().y, 0);
    EXPECT_GE(popup.GetItemControlIndex(39), 0) << "shown";
}

// A menu taller than the window of mostly separators, their rows 7 pixels high, brought to its end by End or
// by scrolling: the last item shows, and every row down to it is covered by an item control of the row's
// kind and height.
TEST(PopupMenuTest, AMenuDenseWithSeparatorsShowsEveryRowAtItsEnd) {
    constexpr int32_t kCount = 121;
    struct Case {
        const char* what;
        bool key;
    };
    for (const Case& c : {Case{"End", true}, Case{"scrolled", false}}) {
        SCOPED_TRACE(c.what);
        MenuWindow window;
        const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::Create();
        for (int32_t index = 0; index < kCount; ++index) {
            if (index % 4 == 0)
                menu->AddItem(index, WString(u"Item"), u"NID_MANY", true, false);
            else
                menu->InsertSeparator(index);
        }
        window.Owner().SetContextMenu(menu);
        LPopupMenu& popup = window.Open({40, 20});
        ASSERT_EQ(popup.GetItemCount(), kCount);
        if (c.key)
            window.harness.Key(kEndKey);
        else
            popup.SetScrollOffset({0, popup.GetScrollRange().height});
        window.harness.Idle();
        window.harness.Paint();
        const double top = popup.GetScrollOffset().y;
        const double bottom = top + popup.GetClientRect(-1).height;
        EXPECT_GT(top, 0);
        ASSERT_GE(popup.GetItemControlIndex(kCount - 1), 0) << "the last item has no control";
        // Whole rows scroll: below the last item less than a row may stay empty.
        const RectT<double> last = popup.GetItemRect(kCount - 1);
        EXPECT_LE(last.y + last.height, bottom);
        EXPECT_GT(last.y + last.height, bottom - popup.GetItemHeight());
        // Row by row from the top of the client area down.
        double covered = top;
        for (int32_t k = 0; k < popup.GetItemControlCount(); ++k) {
            const RCPtr<LListBoxItem> control = popup.GetItemControl(k);
            const int32_t index = popup.GetTopIndex() + k;
            const RectT<double>& rect = control->GetRect();
            if (index >= kCount || rect.y >= bottom)
                break;
            if (rect.y + rect.height <= top)
                continue;
            EXPECT_LE(rect.y, covered) << "rows above item " << index << " are blank";
            EXPECT_EQ(control->IsSeparator(), index % 4 != 0) << index;
            EXPECT_EQ(rect.height, index % 4 != 0 ? 7 : popup.GetItemHeight()) << index;
            covered = std::max(covered, rect.y + rect.height);
        }
        EXPECT_EQ(covered, last.y + last.height) << "rows at the foot are blank";
    }
}

TEST(PopupMenuTest, WithoutAnOwnerAnItemClosesThePopupAndDeliversNothing) {
    MenuWindow window;
    const RCPtr<LControl> made = window.harness.Make(u"contextMenu");
    auto& popup = dynamic_cast<LPopupMenu&>(*made);
    // Without a window it has no item controls to lay out: 1.
    ASSERT_GE(popup.SetMenu(window.Owner().GetContextMenu()), S_OK);
    EXPECT_FALSE(popup.GetOwner());
    EXPECT_EQ(popup.SetMenu(RCPtr<LMenuDescriptor>()), E_INVALIDARG);
    EXPECT_EQ(popup.OpenSubmenu(0), E_INVALIDARG);
    popup.SelectRange(1, -1, true);
    popup.OnKey(LKeyParam::Create(kEnter, 0, 0, 1));
    EXPECT_TRUE(popup.IsClosing());
    EXPECT_FALSE(popup.IsShowing(false));
    EXPECT_TRUE(window.Owner().commands.empty());
}

TEST(PopupMenuTest, PaintsHoveredCheckedAndSeparatedItemsWithSubmenusBothWays) {
    MenuWindow window;
    LPopupMenu& popup = window.Open({60, 30});
    window.harness.Key(kDown);
    window.harness.Move(window.ItemPoint(popup, 5));
    window.harness.Idle(300);
    LPopupMenu& view = *popup.GetOpenSubPopup();
    window.harness.Move(window.ItemPoint(view, 2));
    window.harness.Idle(300);
    LPopupMenu& more = *view.GetOpenSubPopup();
    window.harness.Move(window.ItemPoint(more, 1));
    window.harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*window.harness.Picture(), "popup_menu_open",
                                           TestSupport::kTextTolerance));
}

} // namespace
} // namespace OV
