/*
 * Exercises list boxes that show many items through a small pool of item controls, and one whose
 * items are fixed children of the skin. The tests fill a list, then drive it by pointer, keys or
 * direct calls, and compare selected indices, caret, anchor, top index and the notifications that
 * the harness collected. Item data and item controls are separate: control k shows item top index
 * + k, so scrolling changes what a control shows. A test that counts notifications calls Listen
 * after its setup, so that filling and preparing the list do not count.
 */
#include "tests/OVFramework/Controls/ListSkin.h"
#include "tests/Support/FakeMeasurer.h"
#include "tests/Support/Golden.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace OV {
namespace {

using ListSkin::ListWindow;
using TestSupport::ControlHarness;

// Reads the texts by item index, not through the item controls, so the result also covers items
// that are scrolled out of view and have no control.
std::vector<std::string> Texts(const LListBox& list) {
    std::vector<std::string> texts;
    for (int32_t index = 0; index < list.GetItemCount(); ++index)
        texts.push_back(Printable(list.GetItemText(index)));
    return texts;
}

class ListBoxTest : public ListWindow, public testing::Test {
protected:
    // Appends at the end, so in an unsorted, empty list the position of a text in the braces is
    // its item index.
    void Fill(LListBox& list, std::initializer_list<const char16_t*> texts) {
        for (const char16_t* text : texts)
            list.AppendItem(LListBox::MakeTextItem(text));
    }
    // A click on the table's row with the modifiers: the selected indices then.
    std::vector<unsigned> Click(int32_t row, int32_t modifiers) {
        // Rows are 20 high, so rows 0 to 3 are clicked at y 20, 40, 60 and 80. A row here is a
        // place in the view; it equals the item index only while the list is not scrolled.
        harness.Press({20, 20 + row * 20}, ControlHarness::kLeft, modifiers);
        harness.Release({20, 20 + row * 20}, ControlHarness::kLeft, modifiers);
        const Array<unsigned int>& selected = table.GetSelectedIndices();
        // The selection is copied out of the list's own array, so a result kept by a test does not
        // change with the next click.
        return std::vector<unsigned>(selected.GetData(), selected.GetData() + selected.GetCount());
    }

    // Both references are bound after the ListWindow base has been constructed, which is what
    // makes the lookup by name possible in a member initializer.
    LListBox& table = List(u"table");
    LListBox& fixed = List(u"fixed");
};

TEST_F(ListBoxTest, AnEmptyTemplateListHasAPoolOfDisabledEmptyControlsCoveringItsClientArea) {
    EXPECT_EQ(table.GetItemCount(), 0);
    EXPECT_EQ(table.GetContentHeight(), 0);
    EXPECT_EQ(table.GetItemHeight(), 20);
    // Five controls of height 20 stand ready although there are no items. Being disabled, empty
    // and not focusable, they must not act as items; the loop checks that they lie 20 apart
    // without gaps.
    ASSERT_EQ(table.GetItemControlCount(), 5);
    for (int32_t k = 0; k < table.GetItemControlCount(); ++k) {
        const RCPtr<LListBoxItem> item = table.GetItemControl(k);
        EXPECT_FALSE(item->IsEnabled(false));
        EXPECT_TRUE(item->GetText().IsEmpty());
        EXPECT_EQ(item->GetRect().y, 20.0 * k);
        EXPECT_TRUE(item->IsNotFocusableFlagSet());
    }
    // The template serves only as the pattern for the pool and must not remain among the children,
    // where it would show as an extra row.
    EXPECT_EQ(table.FindChildByName(u"templateItem"), RCPtr<LControl>());
}

TEST_F(ListBoxTest, AFixedListTakesItsNumberedChildrenUpToTheFirstGap) {
    // The fixed list looks for item1, item2 and so on and stops at the first number that is not
    // there. The skin's "item4" comes after such a gap and therefore makes no entry.
    EXPECT_EQ(Texts(fixed), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(fixed.GetItemControlCount(), 2);
    EXPECT_TRUE(fixed.GetItemControl(1)->IsEnabled(false));
}

TEST(ListBoxStringTableTest, ItemNumbersPlaceTheTextsAndNegativeOrHugeNumbersAreIgnored) {
    // The number after "ITEM." is the item's index, not merely an order: 0 and 2 are given, so
    // index 1 is filled with an empty text. Taking 2000000000 in the same way would mean filling
    // up to that index, so it is dropped like -1.
    ListWindow window(ListSkin::Document({"ITEM.2", "two", "ITEM.0", "zero", "ITEM.-1", "minus",
                                          "ITEM.2000000000", "huge", "OTHER.1", "other"}));
    EXPECT_EQ(Texts(window.List(u"table")), (std::vector<std::string>{"zero", "", "two"}));
}

TEST_F(ListBoxTest, ASortedListLoadsItsStringTableSortedMeasuringEachTextOnce) {
    const RCPtr<FakeMeasurer> measurer(new FakeMeasurer(6));
    // The counting measurer must be in place before the table is loaded, as it has to see the
    // first request for each text. Sorting and the later reads of width and control text may not
    // ask again.
    harness.application.measurementRenderer = measurer;
    table.SetSorted(true);
    EXPECT_EQ(table.LoadItemsFromStringTable(
                  LStringTable::Create({{u"ITEM.0", u"pear"}, {u"ITEM.1", u"Apple"}, {u"ITEM.2", u"fig"}})),
              S_OK);
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"Apple", "fig", "pear"}));
    EXPECT_EQ(Printable(table.GetItemControl(0)->GetText()), "Apple");
    EXPECT_EQ(measurer->textRequests, (std::map<std::string, int>{{"Apple", 1}, {"fig", 1}, {"pear", 1}}));
    // After sorting, "Apple" is item 0 and, with five letters against four and three, the widest,
    // so its width is the content width.
    EXPECT_EQ(table.GetContentWidth(), table.GetItemWidth(0)) << "the widest";
}

TEST_F(ListBoxTest, InsertingOutsideTheItemsIsRefusedAndChangesNothing) {
    Fill(table, {u"a", u"b"});
    // With two items the valid places are 0 to 2, since inserting at the count appends. 3 is the
    // first index beyond that. On success the call returns the new item's index, not S_OK.
    for (const int32_t index : {-1, 3, 1 << 30})
        EXPECT_EQ(table.InsertItem(index, LListBox::MakeTextItem(u"x")), E_INVALIDARG) << index;
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(table.InsertItem(2, LListBox::MakeTextItem(u"c")), 2);
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ListBoxTest, ItemsShowThroughThePoolAndScrollingRebindsEveryControlWithoutMovingIt) {
    // Twelve items with the texts "a" to "l" make 12 * 20 = 240 pixels of content, more than the
    // five controls can show at once.
    for (int i = 0; i < 12; ++i)
        table.AppendItem(
            LListBox::MakeTextItem(WString(std::u16string(1, static_cast<char16_t>(u'a' + i)).c_str())));
    ASSERT_EQ(table.GetItemCount(), 12);
    EXPECT_EQ(table.GetContentHeight(), 240);
    const int32_t pool = table.GetItemControlCount();
    std::vector<RectT<double>> places;
    for (int32_t k = 0; k < pool; ++k)
        places.push_back(table.GetItemControl(k)->GetRect());
    // An offset of one row height makes item 1 the top, so control 0 goes from "a" to "b". The
    // number of controls must stay as it was: scrolling rebinds them and creates none.
    table.SetScrollOffset({0, 20});
    EXPECT_EQ(table.GetTopIndex(), 1);
    EXPECT_EQ(table.GetItemControlCount(), pool);
    for (int32_t k = 0; k < pool; ++k) {
        EXPECT_EQ(table.GetItemControl(k)->GetText(), table.GetItemText(1 + k)) << k;
        // Docked, the controls keep their places in the view: their content position follows the offset.
        RectT<double> place = table.GetItemControl(k)->GetRect();
        place.y -= table.GetScrollOffset().y;
        EXPECT_EQ(place, places[static_cast<size_t>(k)]) << k;
    }
}

TEST_F(ListBoxTest, ScrollToItemKeepsTheTopWithinTheLastFullPage) {
    Fill(table, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"});
    EXPECT_EQ(table.ScrollToItem(7), S_OK);
    // Five rows fit: the top is 3, not one past the last full page.
    EXPECT_EQ(table.GetTopIndex(), 3);
    EXPECT_EQ(table.ScrollToItem(0), S_OK);
    EXPECT_EQ(table.GetTopIndex(), 0);
    EXPECT_EQ(table.ScrollToItem(8), E_INVALIDARG);
    // The list shrinks under a scrolled view: the top never goes below the first item.
    table.ScrollToItem(7);
    // The items are removed from the end while the top is still 3, so the old top lies beyond the
    // two that remain. The next scroll has to bring it back into the range 0 to 1.
    while (table.GetItemCount() > 2)
        table.RemoveItem(table.GetItemCount() - 1);
    EXPECT_EQ(table.ScrollToItem(1), S_OK);
    EXPECT_GE(table.GetTopIndex(), 0);
    EXPECT_LE(table.GetTopIndex(), 1);
}

TEST_F(ListBoxTest, SelectRangeSelectsAndAnnouncesOnlyChanges) {
    Fill(table, {u"a", u"b", u"c", u"d", u"e"});
    harness.Listen(table, {u"NID_SELECTION_CHANGE"});
    table.SetMultipleSelection(true);
    struct Case {
        int32_t first, last;
        bool exclusive;
        std::vector<unsigned> selected;
        size_t sent;
    };
    // The cases build on each other. A last index of -1 means the first item alone, so {4, -1,
    // false} adds 4 to 1, 2, 3. Selecting 0 again, exclusively or not, changes nothing and sends
    // nothing. {3, 1, false} runs backward and adds 1 to 3 to the 0 already there.
    const Case cases[] = {
        {1, 3, true, {1, 2, 3}, 1}, {4, -1, false, {1, 2, 3, 4}, 1}, {0, 0, true, {0}, 1},
        {0, 0, true, {0}, 0},       {0, 0, false, {0}, 0},           {3, 1, false, {0, 1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.SelectRange(c.first, c.last, c.exclusive), c.first);
        const Array<unsigned int>& selected = table.GetSelectedIndices();
        EXPECT_EQ(std::vector<unsigned>(selected.GetData(), selected.GetData() + selected.GetCount()),
                  c.selected)
            << c.first << " " << c.last;
        EXPECT_EQ(harness.TakeNotifications().size(), c.sent) << c.first << " " << c.last;
        EXPECT_EQ(table.GetSelectedCount(), static_cast<int32_t>(c.selected.size()));
    }
    // Left by the last case, {3, 1}: the anchor is where the range began and the caret where it
    // ended, even though the indices themselves are reported in ascending order.
    EXPECT_EQ(table.GetAnchorIndex(), 3);
    EXPECT_EQ(table.GetCaretIndex(), 1);
    // Five items end at index 4, so 5 is refused, and -1 stands for "no end" only as the last
    // index, not as the first.
    EXPECT_EQ(table.SelectRange(5, -1, true), E_INVALIDARG);
    EXPECT_EQ(table.SelectRange(-1, -1, true), E_INVALIDARG);
}

// A record set whole counts in the selection by its value, so that a later single selection elsewhere leaves
// it selected nowhere.
TEST_F(ListBoxTest, ARecordSetWholeCountsInTheSelection) {
    Fill(table, {u"a", u"b", u"c", u"d", u"e"});
    table.SelectRange(0, -1, true);
    // A value of 1.0 is what marks an item as selected. Item 0 is selected already, so the count
    // becomes 2 without any selection call for item 3.
    table.SetItem(3, LListBox::MakeTextItem(u"x"), 1.0, false, false);
    EXPECT_EQ(table.GetSelectedCount(), 2);
    table.SelectRange(1, -1, true);
    const Array<unsigned int>& selected = table.GetSelectedIndices();
    EXPECT_EQ(std::vector<unsigned>(selected.GetData(), selected.GetData() + selected.GetCount()),
              std::vector<unsigned>{1});
    EXPECT_EQ(table.GetSelectedCount(), 1);
}

TEST_F(ListBoxTest, DeselectingTheCaretMovesItToASelectedNeighbour) {
    Fill(table, {u"a", u"b", u"c", u"d"});
    // The range puts the anchor on 1 and the caret on 3. Deselecting 3 moves the caret to 2,
    // deselecting 1 moves the anchor to 2, and with the last selected item gone both become -1.
    // Item 0 was never selected, which the return value 1 tells apart from S_OK.
    table.SelectRange(1, 3, true);
    ASSERT_EQ(table.GetCaretIndex(), 3);
    EXPECT_EQ(table.DeselectItem(3), S_OK);
    EXPECT_EQ(table.GetCaretIndex(), 2);
    EXPECT_EQ(table.DeselectItem(1), S_OK);
    EXPECT_EQ(table.GetAnchorIndex(), 2);
    EXPECT_EQ(table.DeselectItem(0), 1);
    EXPECT_EQ(table.DeselectItem(2), S_OK);
    EXPECT_EQ(table.GetAnchorIndex(), -1);
    EXPECT_EQ(table.GetCaretIndex(), -1);
}

TEST_F(ListBoxTest, SortingMovesSelectionAndCaretWithTheItemsAndSendsNothing) {
    Fill(table, {u"b", u"A", u"a"});
    // "b" is selected at index 0 and sorts to index 2, so selection value, caret, anchor and the
    // control's value must all be found at 2. Listening starts only after this selection, because
    // the sort itself has to stay silent.
    table.SelectRange(0, -1, true);
    harness.Listen(table, {u"NID_SELECTION_CHANGE"});
    EXPECT_EQ(table.Sort(), S_OK);
    EXPECT_EQ(Printable(table.GetItemText(2)), "b");
    EXPECT_EQ(table.GetItemValue(2), 1.0);
    EXPECT_EQ(table.GetCaretIndex(), 2);
    EXPECT_EQ(table.GetAnchorIndex(), 2);
    EXPECT_EQ(table.GetItemControl(2)->GetValue(), 1.0);
    EXPECT_TRUE(harness.TakeNotifications().empty());
}

TEST_F(ListBoxTest, SearchesWrapGoBackwardAndNeverMatchNullItems) {
    Fill(table, {u"x", u"Y", u"x"});
    table.AppendItem(RCPtr<LTaggableObject>());
    // The item at the start index is tried last: from 2 the search passes the null item and wraps
    // to the "x" at 0, although 2 matches as well. From 1, "y" comes full circle to item 1 itself,
    // and only because case is ignored there.
    EXPECT_EQ(table.SelectItemByText(u"x", 2, true), 0);
    EXPECT_EQ(table.SelectItemByText(u"y", 1, false), 1);
    EXPECT_EQ(table.SelectItemByText(u"y", 1, true), -1);
    // Both 0 and 2 hold "x"; the result 2 shows that this search begins at the end. An empty text
    // must not match the null item either, so the next two calls find nothing.
    EXPECT_EQ(table.FindItemByText(u"X", false), 2);
    EXPECT_EQ(table.FindItemByText(u"", false), -1);
    EXPECT_EQ(table.SelectItemByText(u"", -1, false), -1);
}

TEST_F(ListBoxTest, ClicksSelectWithCtrlAndShift) {
    Fill(table, {u"a", u"b", u"c", u"d"});
    table.SetMultipleSelection(true);
    // Shift without an anchor only moves the caret.
    EXPECT_EQ(Click(2, ControlHarness::kShift), (std::vector<unsigned>{}));
    EXPECT_EQ(table.GetCaretIndex(), 2);
    EXPECT_EQ(Click(0, 0), (std::vector<unsigned>{0}));
    // Shift extends from the anchor 0 to 2, Ctrl then takes 1 out again, and both keys together
    // add 3 while 0 and 2 stay selected. That last click also moves the anchor to 3.
    EXPECT_EQ(Click(2, ControlHarness::kShift), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(Click(1, ControlHarness::kCtrl), (std::vector<unsigned>{0, 2}));
    EXPECT_EQ(Click(3, ControlHarness::kCtrl | ControlHarness::kShift), (std::vector<unsigned>{0, 2, 3}));
    EXPECT_EQ(table.GetAnchorIndex(), 3);
    table.SetMultipleSelection(false);
    // With single selection Ctrl no longer adds: the click replaces the three selected items by
    // item 1.
    EXPECT_EQ(Click(1, ControlHarness::kCtrl), (std::vector<unsigned>{1}));
}

// Shift selects exactly the range from the anchor: what lay outside it before is no longer selected.
TEST_F(ListBoxTest, AShiftClickSelectsExactlyTheRangeFromTheAnchor) {
    Fill(table, {u"a", u"b", u"c", u"d"});
    table.SetMultipleSelection(true);
    // The plain click sets the anchor to 3, and it stays there through both Shift clicks; only the
    // caret follows the pointer. Going from row 1 back to row 2 must therefore drop item 1.
    Click(3, 0);
    EXPECT_EQ(Click(1, ControlHarness::kShift), (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(Click(2, ControlHarness::kShift), (std::vector<unsigned>{2, 3}));
    EXPECT_EQ(table.GetAnchorIndex(), 3);
    EXPECT_EQ(table.GetCaretIndex(), 2);
}

TEST_F(ListBoxTest, ADoubleClickSelectsThenAnnouncesIt) {
    Fill(table, {u"a", u"b"});
    harness.Listen(table, {u"NID_SELECTION_CHANGE", u"NID_ITEM_DOUBLE_CLICKED"});
    harness.DoubleClick({20, 40});
    harness.Release({20, 40});
    // The order matters to a listener: by the time it hears of the double click, the item under
    // the pointer is already the selected one.
    EXPECT_EQ(harness.TakeNotifications(),
              (std::vector<std::string>{"table:NID_SELECTION_CHANGE", "table:NID_ITEM_DOUBLE_CLICKED"}));
    EXPECT_EQ(table.GetItemValue(1), 1.0);
}

// Packs a key press into the single number LKeyParam takes, with the virtual key from bit 16 up
// and the modifiers beside the key-down flag. Key(0x28), the Down key, is kKeyDown | 0x280000.
constexpr uint32_t Key(uint32_t virtualKey, uint32_t modifiers = 0) {
    return KeyCode::kKeyDown | virtualKey << 16 | modifiers;
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndEnterActivates) {
    const RCPtr<LKeyParam> up = LKeyParam::Create(Key(0x26), 0, 0, 1);
    const RCPtr<LKeyParam> down = LKeyParam::Create(Key(0x28), 0, 0, 1);
    const RCPtr<LKeyParam> enter = LKeyParam::Create(Key(0x0D), 0, 0, 1);
    // On an empty list the arrows and Enter still return 0, though there is nothing to move to or
    // activate. The letter A and Ctrl+Down return 1, as they are not keys of the list.
    EXPECT_EQ(table.OnKey(up), 0);
    EXPECT_EQ(table.OnKey(down), 0);
    EXPECT_EQ(table.OnKey(enter), 0);
    EXPECT_EQ(table.OnKey(LKeyParam::Create(Key(0x41), 0, 0, 1)), 1);
    EXPECT_EQ(table.OnKey(LKeyParam::Create(Key(0x28, KeyCode::kCtrl), 0, 0, 1)), 1);

    Fill(table, {u"a", u"b", u"c", u"d", u"e", u"f", u"g"});
    harness.Listen(table, {u"NID_ITEM_ACTIVATED"});
    // Without a caret the first Down goes to item 0. Two more reach 2 and Up returns to 1, so
    // Enter has an item to activate and sends one notification.
    EXPECT_EQ(table.OnKey(down), 0);
    EXPECT_EQ(table.GetCaretIndex(), 0);
    table.OnKey(down);
    table.OnKey(down);
    table.OnKey(up);
    EXPECT_EQ(table.GetCaretIndex(), 1);
    EXPECT_EQ(table.OnKey(enter), 0);
    EXPECT_EQ(harness.TakeNotifications(), (std::vector<std::string>{"table:NID_ITEM_ACTIVATED"}));
    // Page Down and End reach the vertical bar.
    EXPECT_EQ(table.OnKey(LKeyParam::Create(Key(0x23), 0, 0, 1)), 0);
    // Key 0x23 is End. Seven items with five rows in view leave 7 - 5 = 2 as the last top index.
    EXPECT_EQ(table.GetTopIndex(), 2);
}

TEST_F(ListBoxTest, ItemRelaysCarryIndexLookAndPointer) {
    Fill(table, {u"a", u"b"});
    harness.Listen(table, {u"NID_ITEM_HOVER_CONDITION_CHANGE"});
    // y 30 already belongs to the second row, so the hover is reported once and control 1 shows
    // its hover look.
    harness.Move({20, 30});
    EXPECT_EQ(harness.TakeNotifications(),
              (std::vector<std::string>{"table:NID_ITEM_HOVER_CONDITION_CHANGE"}));
    EXPECT_EQ(table.GetItemControl(1)->GetLookIndex(), 1);
}

TEST_F(ListBoxTest, ItemLooksFollowTheState) {
    Fill(table, {u"a", u"b"});
    LListBoxItem& item = *table.GetItemControl(0);
    struct Case {
        bool separator, enabled, selected, marked;
        int32_t look;
    };
    // The looks add up: 0 plain, 3 marked, 6 disabled, and 7 more when selected, so selected and
    // marked is 7 + 3 = 10. A separator counts as disabled and its mark is ignored, which gives 6
    // + 7 = 13 even for an enabled control.
    const Case cases[] = {
        {false, true, false, false, 0}, {false, true, true, false, 7},   {false, true, false, true, 3},
        {false, true, true, true, 10},  {false, false, false, false, 6}, {false, false, true, false, 13},
        {true, true, true, true, 13},
    };
    for (const Case& c : cases) {
        table.SetItem(0, LListBox::MakeTextItem(u"a"), c.selected ? 1.0 : 0.0, c.marked, c.separator);
        item.SetEnabled(c.enabled);
        EXPECT_EQ(item.GetLookIndex(), c.look) << c.separator << c.enabled << c.selected << c.marked;
        EXPECT_EQ(item.GetActiveLookIndex(), c.look);
    }
    // The last case left the item enabled but a separator, so the record is set anew. Selected and
    // marked is look 10; hovering makes it 11, and holding the button 12, which remains while the
    // pointer moves within the item.
    table.SetItem(0, LListBox::MakeTextItem(u"a"), 1.0, true, false);
    harness.Move({20, 20});
    EXPECT_EQ(item.GetLookIndex(), 11);
    harness.Press({20, 20});
    harness.Move({24, 24});
    harness.Move({40, 22});
    EXPECT_EQ(item.GetLookIndex(), 12);
    harness.Release({40, 22});
}

TEST_F(ListBoxTest, ADropDownListSelectsUnderThePointerQuietlyAndAReleaseActivatesAndHides) {
    Fill(table, {u"a", u"b", u"c"});
    table.SetDropDownMode(true);
    harness.Listen(table, {u"NID_SELECTION_CHANGE", u"NID_ITEM_ACTIVATED"});
    harness.Move({20, 20});
    // In this mode mere hovering selects, but no NID_SELECTION_CHANGE may follow: the list taken
    // after the release holds the activation alone.
    EXPECT_EQ(table.GetCaretIndex(), 0);
    harness.Press({20, 20});
    // The list, not the item, holds the capture.
    EXPECT_EQ(harness.window->GetCaptureControl().Get(), &table);
    harness.Move({24, 24});
    harness.Move({20, 40});
    EXPECT_EQ(table.GetCaretIndex(), 1);
    EXPECT_EQ(table.GetSelectedCount(), 1);
    harness.Release({20, 40});
    EXPECT_EQ(harness.TakeNotifications(), (std::vector<std::string>{"table:NID_ITEM_ACTIVATED"}));
    EXPECT_FALSE(table.GetLayout()->visible);
}

TEST_F(ListBoxTest, ADropDownDragOffTheItemsDeselectsThem) {
    Fill(table, {u"a"});
    table.SetDropDownMode(true);
    harness.Press({20, 20});
    harness.Move({24, 24});
    // The pointer selects the one item while it is dragged over it. At y 90 there is no item, so
    // the selection is cleared, and the release finds nothing to activate and leaves the list
    // open.
    EXPECT_EQ(table.GetSelectedCount(), 1);
    harness.Move({20, 90});
    EXPECT_EQ(table.GetSelectedCount(), 0);
    harness.Release({20, 90});
    EXPECT_TRUE(table.GetLayout()->visible);
}

TEST_F(ListBoxTest, ActivationIsAnnouncedOnlyByAListWithAParent) {
    // This list is made on its own and put into no parent. The ASSERT matters because a failed
    // cast gives a null pointer, which the next lines would dereference.
    const RCPtr<LListBox> lone = DynamicRCPtrCast<LListBox>(harness.Make(u"lonely"));
    ASSERT_TRUE(lone);
    lone->AppendItem(LListBox::MakeTextItem(u"a"));
    harness.Listen(*lone, {u"NID_ITEM_ACTIVATED"});
    lone->ActivateItem(0);
    EXPECT_TRUE(harness.TakeNotifications().empty());
}

TEST_F(ListBoxTest, ASkinChangeKeepsThePoolAndTheFixedItemsInPlace) {
    Fill(table, {u"a", u"b", u"c", u"d", u"e", u"f", u"g"});
    table.SetScrollOffset({0, 20});
    const int32_t pool = table.GetItemControlCount();
    // "item4" names no entry, and "ItemControl3" reads as entry 0: neither writes outside the list.
    EXPECT_EQ(harness.factory->ApplySkinToControl(harness.window->GetRootControl()), S_OK);
    EXPECT_EQ(table.GetItemControlCount(), pool);
    for (int32_t k = 0; k < pool; ++k)
        EXPECT_EQ(table.GetItemControl(k)->GetName(),
                  WString(u"ItemControl") + WString(std::to_string(k + 1).c_str()));
    // Compared through the current top index, so the check holds whether or not the new skin keeps
    // the scroll offset.
    EXPECT_EQ(table.GetItemControl(0)->GetText(), table.GetItemText(table.GetTopIndex()));
    ASSERT_EQ(fixed.GetItemControlCount(), 2);
    EXPECT_EQ(fixed.GetItemControl(0)->GetName(), u"item1");
    EXPECT_EQ(fixed.GetItemControl(1)->GetName(), u"item2");
}

TEST_F(ListBoxTest, ThePoolGrowsWithTheClientAreaAndNeverWithScrolling) {
    Fill(table, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l"});
    ASSERT_EQ(table.GetItemControlCount(), 5);
    // 140 is the farthest offset, 12 * 20 less the 100 pixels in view. Even there five controls
    // are enough.
    table.SetScrollOffset({0, 140});
    EXPECT_EQ(table.GetItemControlCount(), 5);
    LLayoutDescriptor::SizeRule size = table.GetLayout()->ySize;
    // The rule is changed in a local copy and takes effect through SetAxisLayoutRules, where axis
    // 1 is the vertical one. A height of 150 holds seven and a half rows, so at least eight
    // controls are needed to cover it.
    size.absolute = 150;
    table.SetAxisLayoutRules(1, table.GetLayout()->yPosition, size, table.GetLayout()->yDocked);
    EXPECT_GE(table.GetItemControlCount(), 8);
}

TEST(ListBoxPoolTest, ATemplateOfNoHeightEndsThePoolAtOneControl) {
    ListWindow window(ListSkin::Document({}, 0));
    // Controls are added until they cover the client area, which rows of height 0 would never do;
    // the pool has to stop after the first.
    EXPECT_EQ(window.List(u"table").GetItemControlCount(), 1);
    EXPECT_EQ(window.List(u"table").GetItemHeight(), 14);
}

TEST_F(ListBoxTest, AnItemsToolTipIsItsTextOnlyWhenTheTextIsCut) {
    Fill(table, {u"fits", u"a text far too long for the width of its item"});
    EXPECT_TRUE(table.GetItemControl(0)->GetToolTipText().IsEmpty());
    EXPECT_EQ(table.GetItemControl(1)->GetToolTipText(), table.GetItemText(1));
}

TEST_F(ListBoxTest, AHeldStepButtonOfTheBarStepsAtOnceThenAfterAPauseThenSteadily) {
    Fill(table, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l"});
    const PointT<int32_t> inc{124, 104};
    // The press itself steps to 1. Nothing more happens 200 into the hold, the next step has come
    // by 300, and another follows within the next 100. Twelve items allow a top of up to 7, so the
    // end of the list does not hide a step.
    harness.Press(inc);
    EXPECT_EQ(table.GetTopIndex(), 1);
    harness.Idle(200);
    EXPECT_EQ(table.GetTopIndex(), 1);
    harness.Idle(100);
    EXPECT_EQ(table.GetTopIndex(), 2);
    harness.Idle(100);
    EXPECT_EQ(table.GetTopIndex(), 3);
    harness.Release(inc);
    harness.Idle(500);
    EXPECT_EQ(table.GetTopIndex(), 3);
}

TEST_F(ListBoxTest, SnappingTheHeightKeepsWholeItemsAndSnappingAgainChangesNothing) {
    LLayoutDescriptor::SizeRule size = table.GetLayout()->ySize;
    size.absolute = 95;
    table.SetAxisLayoutRules(1, table.GetLayout()->yPosition, size, table.GetLayout()->yDocked);
    table.SnapHeightToItems();
    // 95 pixels hold four whole rows of 20, so 80 remain. The second call must find 80 already
    // exact and not take off another row.
    EXPECT_EQ(table.GetRect().height, 80);
    table.SnapHeightToItems();
    EXPECT_EQ(table.GetRect().height, 80);
}

TEST(ListBoxExpandTest, AnExpandingListHoldsItsWidestItemBesideTheBar) {
    ListWindow window(ListSkin::Document({}, 20, "TextOverflowXType=\"Expand\""));
    LListBox& list = window.List(u"table");
    list.AppendItem(LListBox::MakeTextItem(u"a"));
    list.AppendItem(LListBox::MakeTextItem(u"a text wider than the list was"));
    const int32_t widest = list.GetContentWidth();
    // Without a result above 120 the second text would not have stretched the list, and the widths
    // below would say nothing about expanding.
    ASSERT_GT(widest, 120);
    EXPECT_EQ(list.GetRect().width, widest);
    for (const char16_t* text : {u"b", u"c", u"d", u"e", u"f"})
        list.AppendItem(LListBox::MakeTextItem(text));
    ASSERT_TRUE(list.IsScrollBarShown(LScrollView::kVertical));
    EXPECT_EQ(list.GetContentWidth(), widest);
    // Seven items need 140 pixels and bring up the vertical bar. The list grows by the bar's 12
    // pixels instead of giving them up from the items, so the widest text is still uncut and has
    // no tooltip.
    EXPECT_EQ(list.GetRect().width, widest + 12);
    EXPECT_EQ(list.GetItemControl(1)->GetRect().width, widest);
    EXPECT_TRUE(list.GetItemControl(1)->GetToolTipText().IsEmpty());
    // Without its widest item the list narrows to the next.
    list.RemoveItem(1);
    EXPECT_LT(list.GetContentWidth(), widest);
    // Six items are left, 120 pixels high, so the bar is still shown and its 12 pixels still
    // count.
    EXPECT_EQ(list.GetRect().width, list.GetContentWidth() + 12);
}

TEST_F(ListBoxTest, AfterAOneItemScrollTheHoverFollowsTheItemNowUnderThePointer) {
    Fill(table, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"});
    harness.Move({20, 40});
    ASSERT_EQ(table.GetItemControl(1)->GetActiveLookIndex(), 1);
    harness.Listen(table, {u"NID_ITEM_HOVER_CONDITION_CHANGE"});
    // Only the content moves, not the pointer. Item "b" goes up to control 0, which must not take
    // the hover look along; control 1 keeps it while its item changes from "b" to "c".
    table.SetScrollOffset({0, 20});
    // The control under the pointer now shows the next item, and the hover is announced for it anew.
    EXPECT_EQ(table.GetItemControl(1)->GetText(), u"c");
    EXPECT_EQ(table.GetItemControl(1)->GetActiveLookIndex(), 1);
    EXPECT_EQ(table.GetItemControl(0)->GetActiveLookIndex(), 0);
    EXPECT_EQ(harness.TakeNotifications(),
              (std::vector<std::string>(2, "table:NID_ITEM_HOVER_CONDITION_CHANGE")));
}

TEST_F(ListBoxTest, ADropDownListTakesThePressWhereThePointerIsOverAnItem) {
    Fill(table, {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"});
    table.SetDropDownMode(true);
    // The second pass is scrolled by two rows, and the press point must still read 27, 38: an
    // offset that slipped into it would show up as a y of 78.
    for (const double offset : {0.0, 40.0}) {
        table.SetScrollOffset({0, offset});
        harness.Press({27, 38});
        // The list's press point is in its parent's coordinates, as the pointer is.
        EXPECT_EQ(table.GetConditionsParam()->pressX, 27) << offset;
        EXPECT_EQ(table.GetConditionsParam()->pressY, 38) << offset;
        EXPECT_EQ(harness.window->GetCaptureControl().Get(), &table);
        harness.Release({27, 38});
        // The release over an item hides a drop-down list, so it is shown again for the next pass.
        table.SetVisible(true);
    }
}

TEST_F(ListBoxTest, TheListShowsItsDisabledAndFocusedLooksWhenItHasThem) {
    // One look: every state shows it.
    table.SetEnabled(false);
    EXPECT_EQ(table.GetActiveLookIndex(), 0);
    table.SetEnabled(true);
    // With three looks, 1 is the disabled one and 2 the focused one. The same look is added twice
    // because only the index is checked.
    table.AddLook(table.GetLook(0));
    table.AddLook(table.GetLook(0));
    struct Case {
        bool enabled, focused;
        int32_t look;
    };
    // The order counts, as the loop gives the focus but never takes it away. The last case
    // therefore disables a list that has just been focused, and the disabled look must win.
    const Case cases[] = {{false, false, 1}, {true, false, 0}, {true, true, 2}, {false, false, 1}};
    for (const Case& c : cases) {
        table.SetEnabled(c.enabled);
        if (c.focused)
            table.SetFocus(true);
        EXPECT_EQ(table.GetActiveLookIndex(), c.look) << c.enabled << c.focused;
    }
}

// Items in their states under a bar: hovered, marked, selected, selected and marked, a separator, a text cut
// at the item's edge, and plain items.
TEST_F(ListBoxTest, Picture) {
    Fill(table, {u"hovered", u"marked", u"selected", u"both", u"separator", u"a text too long for the item",
                 u"plain"});
    // Multiple selection has to be on before the range 2 to 3 is selected. Item 3 is marked as
    // well and so becomes the "both" row, while the pointer at y 20 hovers row 0.
    table.SetMultipleSelection(true);
    table.SetItemMarked(1, true);
    table.SetItemMarked(3, true);
    table.SelectRange(2, 3, false);
    table.SetItemSeparator(4, true);
    harness.Move({20, 20});
    harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(table), "list_box_states",
                                           {.channel = 64, .pixelShare = 0.02}));
}

} // namespace
} // namespace OV
