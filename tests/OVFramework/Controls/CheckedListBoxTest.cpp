/*
 * Checks that a checked list box keeps three things in step: the checked state of its items, the
 * value of the check box in each visible row, and what is painted there. Items outnumber the row
 * controls once the list scrolls, so a row's box is bound to whichever item the row shows, and
 * several tests change the items and then inspect the boxes. The window offers a list with real
 * check boxes, "checks", a list whose boxes show bitmaps, "icons", and "standIn", made from a
 * derived class. Clicks go in through the harness at fixed pixels, and colours are read back from
 * the painted picture.
 */
#include "OVFramework/Notification/IndexedDataParam.h"
#include "tests/OVFramework/Controls/ListSkin.h"
#include "tests/Support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace OV {

// A class of the program's own made from the checked list box, as the popup menu is: its type name does not
// name the checked list box.
class LCheckedStandIn : public LCheckedListBox {
public:
    // Handed to CheckListWindow by the fixture, which makes the control "standIn" from it.
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LCheckedStandIn>(out, parent, descriptor);
    }
    LCheckedStandIn(const RCPtr<LControl>& parent, const WString& name) : LCheckedListBox(parent, name) {}
};

} // namespace OV

// Used at global scope with the qualified class name, which is why the namespace is closed before
// it and opened again after it.
OV_CLASS_TYPE_NAME(OV::LCheckedStandIn);

namespace OV {
namespace {

using ListSkin::kDiamond;
using ListSkin::kDisc;
using ListSkin::kHole;
using ListSkin::kMark;
using TestSupport::ControlHarness;

class CheckedListBoxTest : public ListSkin::CheckListWindow, public testing::Test {
protected:
    CheckedListBoxTest() : CheckListWindow(&LCheckedStandIn::Create) {}

    // Adds to what the list already holds; the texts are "0", "1" and so on up to count - 1.
    static void Fill(LListBox& list, int count) {
        for (int i = 0; i < count; ++i)
            list.AppendItem(LListBox::MakeTextItem(WString(std::to_string(i).c_str())));
    }

    // The position counts the row controls, not the items: with the list scrolled to item 5,
    // position 2 is the box of item 7. It must name an existing control, as the result is not
    // checked for null.
    LButton& Box(const LCheckedListBox& list, int32_t position) const {
        return *list.GetCheckedItemControl(position)->GetCheckBox();
    }

    // The painted colour at the centre of the check box of the row; the lists' rows begin 20 pixels into the
    // window, "checks" 20 and "icons" 150 pixels from its left.
    uint32_t BoxCentre(const LCheckedListBox& list, int32_t row) {
        // Painting first makes the picture show the current state. The box centre is 10 pixels
        // into the row each way, so row 1 of "checks" is read at (30, 50), the very point the
        // click tests press. Any list other than "checks" is read at the left position of "icons",
        // so "standIn" must not be passed.
        harness.Paint();
        uint32_t argb = 0;
        harness.Picture()->GetPixel(&list == &checks ? 30 : 160, 30 + 20 * row, argb);
        return argb;
    }

    LCheckedListBox& checks = CheckedList(u"checks");
    LCheckedListBox& icons = CheckedList(u"icons");
};

TEST_F(CheckedListBoxTest, ClickingABoxChecksAndSelectsItsItemAndReportsItAndSettingItBackReportsNothing) {
    Fill(checks, 3);
    std::vector<std::pair<int32_t, double>> reported;
    DeliveryLog log;
    const RCPtr<LRecorder> recorder = LRecorder::Create("checks", &log);
    recorder->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        auto* param = dynamic_cast<LIndexedDataWithValueParam*>(notification->GetData().Get());
        // A failed assertion leaves only this action, not the test; the entry is then missing from
        // reported, and the comparison below fails too.
        ASSERT_NE(param, nullptr);
        reported.emplace_back(param->GetIndex(), param->GetValue());
    };
    recorder->Subscribe(RCPtr<LNotificationDistributor>(&checks), u"NID_ITEM_CHECK_CHANGE", 0);
    harness.Listen(checks, {u"NID_SELECTION_CHANGE", u"NID_ITEM_CHECK_CHANGE"});

    harness.Press({30, 50});
    harness.Release({30, 50});
    // The selection changes before the check, so a listener to the check change already finds the
    // item selected.
    EXPECT_EQ(harness.TakeNotifications(),
              (std::vector<std::string>{"checks:NID_SELECTION_CHANGE", "checks:NID_ITEM_CHECK_CHANGE"}));
    EXPECT_EQ(reported, (std::vector<std::pair<int32_t, double>>{{1, 1.0}}));
    EXPECT_TRUE(checks.IsItemChecked(1));
    EXPECT_EQ(checks.GetItemValue(1), 1.0);
    EXPECT_EQ(checks.GetCheckedCount(), 1);
    EXPECT_EQ(BoxCentre(checks, 1), kMark);

    // A check set by the program is silent, unlike the user's click, yet it must still reach the
    // count, the box and the painted picture.
    checks.SetItemChecked(1, false);
    EXPECT_TRUE(harness.TakeNotifications().empty());
    EXPECT_EQ(checks.GetCheckedCount(), 0);
    EXPECT_EQ(Box(checks, 1).GetValue(), 0.0);
    EXPECT_EQ(BoxCentre(checks, 1), kHole);
    // The list outlives this function while the recorder's action refers to local variables, so
    // the subscription ends here.
    recorder->Unsubscribe(RCPtr<LNotificationDistributor>(&checks),
                          InternNotificationID(u"NID_ITEM_CHECK_CHANGE"));
}

TEST_F(CheckedListBoxTest, ScrollingRebindsEveryBoxToItsNewItemSilently) {
    Fill(checks, 12);
    checks.SetItemChecked(5, true);
    checks.SetItemChecked(7, true);
    harness.Listen(checks, {u"NID_SELECTION_CHANGE", u"NID_ITEM_CHECK_CHANGE"});
    // Rows are 20 pixels high, so an offset of 100 puts item 5 at the top. The first box then
    // belongs to item 5 and the third to item 7, the two checked ones.
    checks.SetScrollOffset({0, 100});
    ASSERT_EQ(checks.GetTopIndex(), 5);
    for (int32_t k = 0; k < checks.GetItemControlCount(); ++k)
        EXPECT_EQ(Box(checks, k).GetValue(), checks.IsItemChecked(5 + k) ? 1.0 : 0.0) << k;
    EXPECT_TRUE(harness.TakeNotifications().empty());
    EXPECT_EQ(checks.GetCheckedCount(), 2);
}

TEST_F(CheckedListBoxTest, CheckedStatesMoveWithSortingAndLeaveWithTheirItems) {
    for (const char16_t* text : {u"b", u"A", u"a"})
        checks.AppendItem(LListBox::MakeTextItem(text));
    // The checked item is "b". Sorting moves it from index 0 to 2, behind both forms of "a", and
    // its check has to move along; removing it brings the count back to 0.
    checks.SetItemChecked(0, true);
    checks.Sort();
    EXPECT_TRUE(checks.IsItemChecked(2));
    EXPECT_EQ(Box(checks, 2).GetValue(), 1.0);
    EXPECT_EQ(checks.RemoveItem(2), 2);
    EXPECT_EQ(checks.GetCheckedCount(), 0);
    // Boxes of controls past the items are hidden.
    EXPECT_FALSE(Box(checks, 2).GetLayout()->visible);
    EXPECT_TRUE(Box(checks, 1).GetLayout()->visible);
    // An index past the end counts as unchecked and is no error.
    EXPECT_FALSE(checks.IsItemChecked(5));
}

TEST_F(CheckedListBoxTest, AnIconListShowsTheBitmapsOfLookThreeInTurn) {
    Fill(icons, 5);
    const auto& parts = icons.GetLook(3)->GetDescriptor()->nonClientParts;
    // Taken from the skin's own description of look 3, so the comparison below is by identity:
    // items 0, 2 and 4 must share the first bitmap, items 1 and 3 the second.
    const RCPtr<LBitmap> bitmaps[] = {(*parts.GetItem(0))->GetVisualPart()->GetBitmap(),
                                      (*parts.GetItem(1))->GetVisualPart()->GetBitmap()};
    ASSERT_EQ(icons.GetCheckBitmapCount(), 2u);
    const uint32_t colours[] = {kDisc, kDiamond};
    for (int32_t k = 0; k < 5; ++k) {
        LButton& box = Box(icons, k);
        EXPECT_TRUE(box.IsPassive());
        EXPECT_EQ(icons.GetItemIcon(k), bitmaps[k % 2]) << k;
        EXPECT_EQ(box.GetLook(box.GetActiveLookIndex())->GetClientPart()->GetBitmap(), bitmaps[k % 2]) << k;
        EXPECT_EQ(BoxCentre(icons, k), colours[k % 2]) << k;
    }
    EXPECT_EQ(icons.GetItemIcon(5), RCPtr<LBitmap>());
    // Passive boxes take no clicks: the click selects the item.
    harness.Press({160, 50});
    harness.Release({160, 50});
    // The value is 1.0 although nothing is checked, so in this list it follows the selection.
    EXPECT_EQ(icons.GetItemValue(1), 1.0);
    EXPECT_EQ(icons.GetCheckedCount(), 0);
}

TEST_F(CheckedListBoxTest, AClassOfAnotherNameTakesNoBitmaps) {
    LCheckedListBox& standIn = CheckedList(u"standIn");
    // Makes sure that the window really holds the derived class; otherwise the missing bitmaps
    // would say nothing about its type name.
    ASSERT_NE(dynamic_cast<LCheckedStandIn*>(&standIn), nullptr);
    EXPECT_EQ(standIn.GetCheckBitmapCount(), 0u);
    EXPECT_FALSE(Box(standIn, 0).IsPassive());
    EXPECT_EQ(icons.GetCheckBitmapCount(), 2u);
}

// An item without an icon gives every look of its box the skin's picture back, here the check mark.
TEST_F(CheckedListBoxTest, AnItemWithoutIconShowsTheSkinsPictureInEveryLookOfItsBox) {
    Fill(icons, 1);
    Fill(checks, 1);
    checks.SetItemChecked(0, true);
    const LButton& box = Box(checks, 0);
    // A look without a client part of its own draws the skin's picture, so null in all of them
    // means that no image is in place.
    const auto skinsPictureEverywhere = [&] {
        for (uint32_t look = 0; look < box.GetLookCount(); ++look) {
            if (box.GetLook(static_cast<int32_t>(look))->GetClientPart())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(skinsPictureEverywhere());
    EXPECT_EQ(BoxCentre(checks, 0), kMark);

    // The icon is only a field of the item; UpdateItemControl carries it to the box in the row.
    // The item stays checked, yet the disc replaces the check mark in every look, not just the
    // active one.
    checks.GetCheckedItem(0).icon = icons.GetItemIcon(0);
    checks.UpdateItemControl(0);
    for (uint32_t look = 0; look < box.GetLookCount(); ++look)
        EXPECT_EQ(box.GetLook(static_cast<int32_t>(look))->GetClientPart()->GetBitmap(),
                  icons.GetItemIcon(0));
    EXPECT_EQ(BoxCentre(checks, 0), kDisc);

    checks.GetCheckedItem(0).icon = nullptr;
    checks.UpdateItemControl(0);
    EXPECT_TRUE(skinsPictureEverywhere());
    EXPECT_EQ(BoxCentre(checks, 0), kMark);
    // The images are already gone, so there is nothing left to change. S_FALSE is still a success
    // code.
    EXPECT_EQ(checks.GetCheckedItemControl(0)->GetCheckBox()->ShowImageInLooks(nullptr), S_FALSE);
}

// The pointer is over the box, a child of the item, and not over the item itself, yet the item
// must take its hover look 1 and drop it when the pointer leaves.
TEST_F(CheckedListBoxTest, TheItemLooksHotWhileThePointerIsOnItsBox) {
    Fill(checks, 2);
    LCheckedListBoxItem& item = *checks.GetCheckedItemControl(0);
    harness.Move({30, 30});
    EXPECT_EQ(harness.window->GetHoverControl().Get(), &Box(checks, 0));
    EXPECT_EQ(item.GetLookIndex(), 1);
    harness.Move({300, 300});
    EXPECT_EQ(item.GetLookIndex(), 0);
}

// By default look 9 reaches the item alone and its box stays at 0. Once following is switched on,
// look 8 goes to both. An index the item has no look for, here 20, is refused with false.
TEST_F(CheckedListBoxTest, TheBoxFollowsTheItemsLookOnlyWhenAskedTo) {
    Fill(checks, 1);
    LCheckedListBoxItem& item = *checks.GetCheckedItemControl(0);
    EXPECT_TRUE(item.SelectItemLook(9, true));
    EXPECT_EQ(item.GetActiveLookIndex(), 9);
    EXPECT_EQ(Box(checks, 0).GetActiveLookIndex(), 0);
    item.SetCheckBoxFollowsLook(true);
    EXPECT_TRUE(item.SelectItemLook(8, true));
    EXPECT_EQ(Box(checks, 0).GetActiveLookIndex(), 8);
    EXPECT_FALSE(item.SelectItemLook(20, true));
}

// A check list with a checked, a selected, a checked and selected, a hovered and a plain item; an icon list
// of five items, the third selected.
TEST_F(CheckedListBoxTest, Picture) {
    for (const char16_t* text : {u"checked", u"selected", u"both", u"hovered", u"plain"})
        checks.AppendItem(LListBox::MakeTextItem(text));
    // Needed before SelectRange, as two items are to stay selected at once.
    checks.SetMultipleSelection(true);
    checks.SetItemChecked(0, true);
    checks.SetItemChecked(2, true);
    checks.SelectRange(1, 2, false);
    Fill(icons, 5);
    icons.SelectRange(2, -1, true);
    // At y = 90 the pointer is in row 3, since (90 - 20) / 20 = 3.5, and to the right of the check
    // box, so the item "hovered" is hit directly.
    harness.Move({80, 90});
    harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(harness.Find(u"pair")), "checked_list_box",
                                           TestSupport::kTextTolerance));
}

} // namespace
} // namespace OV
