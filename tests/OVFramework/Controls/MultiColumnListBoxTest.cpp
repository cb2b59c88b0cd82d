/*
 * Tests a table made of separate list boxes, one per column, whose rows must act as one: sorting,
 * selection, hovering and scrolling in one column have to show in the other. A fixture opens a
 * fresh window per test, appends rows straight to the two columns and then drives the table with
 * pointer input at fixed window coordinates or with direct calls. Results are read back from three
 * places that can disagree: the cell data, the item controls on view and the notifications noted
 * by the harness. Item controls cover the rows on view, so their index is counted from the
 * column's top row, not from row 0.
 */
#include "OVFramework/Notification/NotificationNames.h"
#include "tests/OVFramework/Controls/ListSkin.h"
#include "tests/Support/ErrorText.h"
#include "tests/Support/Golden.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OV {
namespace {

using ListSkin::ListWindow;
using Row = std::pair<std::string, std::string>;

// The table sits at (200, 200) in the window: headers 16 high, then rows of 20 in columns 84 wide.
constexpr PointT<int32_t> Cell(int32_t column, int32_t row) {
    // Gives the middle of a cell while the table is unscrolled: 242 is 200 plus half of 84, and
    // 226 is 200 plus the 16 of the header plus half of 20. Column 1, row 2 gives (326, 266).
    // After a scroll the same point lies on a later row.
    return {242 + 84 * column, 226 + 20 * row};
}

// The window is a base class, so its harness is built before the member that looks up the table in
// it.
class MultiColumnListBoxTest : public ListWindow, public testing::Test {
protected:
    void Fill(const std::vector<Row>& rows) {
        // The columns are filled separately, and a row exists merely because both texts get the
        // same index. Appending to one column alone would break the pairing the tests compare.
        for (const auto& [first, second] : rows) {
            table.GetColumn(0).AppendItem(LListBox::MakeTextItem(WString(first.c_str())));
            table.GetColumn(1).AppendItem(LListBox::MakeTextItem(WString(second.c_str())));
        }
    }

    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        // The first column's count stands for the table, so both columns must hold equally many
        // items.
        for (int32_t row = 0; row < table.GetColumn(0).GetItemCount(); ++row)
            rows.emplace_back(Printable(table.GetCellText(0, row)), Printable(table.GetCellText(1, row)));
        return rows;
    }

    void Click(const PointT<int32_t>& point) {
        harness.Press(point);
        harness.Release(point);
    }

    std::vector<unsigned> Selected(int32_t column) const {
        // The selection is copied out, so a result stays as it was when later clicks change the
        // column's own array.
        const Array<unsigned int>& selected = table.GetColumn(column).GetSelectedIndices();
        return {selected.GetData(), selected.GetData() + selected.GetCount()};
    }

    LMultiColumnListBox& table = dynamic_cast<LMultiColumnListBox&>(harness.Find(u"columns"));
};

TEST_F(MultiColumnListBoxTest, TakesItsNumberedColumnsAndHeadersAndLeavesTheKeysToTheFirstColumn) {
    ASSERT_EQ(table.GetColumnCount(), 2);
    EXPECT_EQ(table.GetHeaderCount(), 2);
    EXPECT_FALSE(table.GetColumn(0).IsNotFocusableFlagSet());
    EXPECT_TRUE(table.GetColumn(1).IsNotFocusableFlagSet());
    // The width is two columns of 84. The height comes from the items, 0 without rows and 20 after
    // one is added below; the headers do not count.
    EXPECT_EQ(table.GetClientExtent(), (PointT<double>{168, 0}));
    // Column 2 lies past the last column and row 0 does not exist yet; both give an empty text
    // instead of an error.
    EXPECT_EQ(table.GetCellText(2, 0), WString());
    EXPECT_EQ(table.GetCellText(0, 0), WString());
    Fill({{"x", "1"}});
    EXPECT_EQ(table.GetCellText(1, 0), u"1");
    EXPECT_EQ(table.GetCellText(1, 1), WString());
    EXPECT_EQ(table.GetClientExtent(), (PointT<double>{168, 20}));
}

TEST(MultiColumnListBoxAnswerTest, APanelFailureComesFirstThenTheHeadersMatchingTheColumns) {
    struct Case {
        OVRESULT panel;
        int32_t headers, columns;
        OVRESULT answer;
    };
    // S_OK has the value 0, so a table without headers and one with a wrong number of them expect
    // the same answer. The 1 is expected where the panel succeeded and both counts are 2; a panel
    // failure is passed on whatever the counts are.
    const Case cases[] = {{S_OK, 0, 2, S_OK}, {S_OK, 2, 2, 1},        {S_OK, 1, 2, 0},
                          {S_OK, 3, 2, 0},    {E_FAIL, 2, 2, E_FAIL}, {E_FAIL, 0, 2, E_FAIL}};
    for (const Case& c : cases)
        EXPECT_EQ(LMultiColumnListBox::InitializeAnswer(c.panel, c.headers, c.columns), c.answer)
            << c.panel << " " << c.headers << " " << c.columns;
}

TEST_F(MultiColumnListBoxTest, AHeaderSortsItsColumnUpThenDownAndTheOtherColumnMovesAlong) {
    Fill({{"b", "2"}, {"A", "1"}, {"a", "3"}});
    const std::set<Row> pairs{{"b", "2"}, {"A", "1"}, {"a", "3"}};
    // A y of 208 is the middle of the header strip, from 200 to 216. An x of 240 falls on the
    // first header, and 320 on the second, which starts at 284.
    Click({240, 208});
    std::vector<Row> rows = Rows();
    // Comparing as sets ignores the order and still fails if a first text ends up beside another
    // row's second text.
    EXPECT_EQ(std::set<Row>(rows.begin(), rows.end()), pairs);
    // A and a compare equal: their order is open.
    EXPECT_EQ(rows[2], (Row{"b", "2"}));
    // Reads the control on view rather than the data, so a sort that moved the items without
    // refreshing the controls would fail here.
    EXPECT_EQ(Printable(table.GetColumn(1).GetItemControl(2)->GetText()), "2");
    Click({240, 208});
    rows = Rows();
    EXPECT_EQ(std::set<Row>(rows.begin(), rows.end()), pairs);
    EXPECT_EQ(rows[0], (Row{"b", "2"}));
    // The second header sorts by the second column, starting upward.
    Click({320, 208});
    EXPECT_EQ(Rows(), (std::vector<Row>{{"A", "1"}, {"b", "2"}, {"a", "3"}}));
}

TEST_F(MultiColumnListBoxTest, ASortKeepsSelectionAndMarksOnTheirRowsInEveryColumnAndAnnouncesNothing) {
    Fill({{"b", "2"}, {"A", "1"}, {"a", "3"}});
    // The mark is set in both columns because it is checked in both after the sort.
    table.GetColumn(0).SetItemMarked(0, true);
    table.GetColumn(1).SetItemMarked(0, true);
    Click(Cell(1, 0));
    ASSERT_EQ(Selected(0), (std::vector<unsigned>{0}));
    harness.Listen(table, {u"NID_SELECTION_CHANGE"});
    harness.Listen(table.GetColumn(0), {u"NID_SELECTION_CHANGE"});
    // The first sort runs upward, so "b" goes from row 0 to row 2 whichever way "A" and "a" fall.
    // That makes row 2 a firm place to look for the selection and the mark.
    table.PerformSort(0);
    for (int32_t column = 0; column < 2; ++column) {
        EXPECT_EQ(Selected(column), (std::vector<unsigned>{2})) << column;
        EXPECT_TRUE(table.GetColumn(column).IsItemMarked(2)) << column;
        EXPECT_FALSE(table.GetColumn(column).IsItemMarked(0)) << column;
    }
    // The first column is listened to as well and may report its own changes; the eight characters
    // "columns:" pick out what the table itself sent. Taking the notifications also empties the
    // list for the next check.
    for (const std::string& sent : harness.TakeNotifications())
        EXPECT_NE(sent.substr(0, 8), "columns:") << sent;
    // The columns follow one another again afterwards.
    Click(Cell(0, 1));
    EXPECT_EQ(Selected(1), (std::vector<unsigned>{1}));
    const std::vector<std::string> sent = harness.TakeNotifications();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "columns:NID_SELECTION_CHANGE"), 1);
}

TEST_F(MultiColumnListBoxTest, ASelectionInAnyColumnSelectsTheRowAndIsAnnouncedOnce) {
    Fill({{"b", "2"}, {"A", "1"}, {"a", "3"}});
    harness.Listen(table, {u"NID_SELECTION_CHANGE", u"NID_ITEM_DOUBLE_CLICKED"});
    Click(Cell(1, 2));
    EXPECT_EQ(Selected(0), (std::vector<unsigned>{2}));
    EXPECT_EQ(harness.TakeNotifications(), (std::vector<std::string>{"columns:NID_SELECTION_CHANGE"}));
    harness.DoubleClick(Cell(0, 1));
    harness.Release(Cell(0, 1));
    EXPECT_EQ(Selected(1), (std::vector<unsigned>{1}));
    // Row 2 was selected, so the double click on row 1 first changes the selection, announced once
    // although two columns change, and then reports itself.
    EXPECT_EQ(harness.TakeNotifications(),
              (std::vector<std::string>{"columns:NID_SELECTION_CHANGE", "columns:NID_ITEM_DOUBLE_CLICKED"}));
    // With the rows not kept in step, a selection in one column clears the others.
    table.SetRowMode(0);
    Click(Cell(1, 0));
    EXPECT_EQ(Selected(0), (std::vector<unsigned>{}));
    EXPECT_EQ(Selected(1), (std::vector<unsigned>{0}));
}

TEST_F(MultiColumnListBoxTest, AHoveredCellHoversItsRowAndLeavingClearsIt) {
    Fill({{"b", "2"}, {"A", "1"}, {"a", "3"}});
    harness.Move(Cell(1, 1));
    // Look 1 is the hovered look of an unselected item and look 0 its normal one.
    EXPECT_EQ(table.GetColumn(1).GetItemControl(1)->GetActiveLookIndex(), 1);
    EXPECT_EQ(table.GetColumn(0).GetItemControl(1)->GetActiveLookIndex(), 1);
    EXPECT_EQ(table.GetColumn(0).GetItemControl(0)->GetActiveLookIndex(), 0);
    harness.Move(Cell(0, 2));
    EXPECT_EQ(table.GetColumn(1).GetItemControl(1)->GetActiveLookIndex(), 0);
    EXPECT_EQ(table.GetColumn(0).GetItemControl(2)->GetActiveLookIndex(), 1);
    EXPECT_EQ(table.GetColumn(1).GetItemControl(2)->GetActiveLookIndex(), 1);
    harness.Move({10, 300});
    for (int32_t column = 0; column < 2; ++column) {
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(table.GetColumn(column).GetItemControl(k)->GetActiveLookIndex(), 0) << column << k;
    }
}

TEST_F(MultiColumnListBoxTest, AfterAScrollTheRowUnderThePointerAloneIsHovered) {
    Fill({{"a", "0"}, {"b", "1"}, {"c", "2"}, {"d", "3"}, {"e", "4"}, {"f", "5"}});
    // Turns the hovered controls into row numbers by adding the top row. With the pointer on the
    // second visible row, a top row of 1 gives row 2, and a top row of 0 gives row 1.
    const auto hovered = [&](int32_t column) {
        std::vector<int32_t> rows;
        for (int32_t k = 0; k < table.GetColumn(column).GetItemControlCount(); ++k) {
            if (table.GetColumn(column).GetItemControl(k)->GetActiveLookIndex() == 1)
                rows.push_back(table.GetColumn(column).GetTopIndex() + k);
        }
        return rows;
    };
    for (int32_t column = 0; column < 2; ++column) {
        harness.Move(Cell(column, 1));
        // By the table's bar (the wheel) and by the first column's own scrolling (the keys).
        table.SetScrollOffset({0, 20});
        EXPECT_EQ(hovered(0), (std::vector<int32_t>{2})) << column;
        EXPECT_EQ(hovered(1), (std::vector<int32_t>{2})) << column;
        // Going back to item 0 also returns the table to the top, so the second pass starts from
        // the same place as the first.
        table.GetColumn(0).ScrollToItem(0);
        EXPECT_EQ(hovered(0), (std::vector<int32_t>{1})) << column;
        EXPECT_EQ(hovered(1), (std::vector<int32_t>{1})) << column;
    }
}

TEST_F(MultiColumnListBoxTest, ThePanelsScrollMovesEveryColumnWhileTheHeadersStay) {
    std::vector<Row> rows;
    for (char c = 'a'; c < 'a' + 10; ++c)
        rows.emplace_back(std::string(1, c), std::to_string(c - 'a'));
    Fill(rows);
    const PointT<double> headerInRoot = harness.Find(u"buttonColumnHeader2").GetPositionInRoot();
    // The bar's step button below: one row per press.
    harness.Press({374, 290});
    harness.Release({374, 290});
    for (int32_t column = 0; column < 2; ++column) {
        EXPECT_EQ(table.GetColumn(column).GetTopIndex(), 1) << column;
        EXPECT_EQ(table.GetColumn(column).GetItemControl(0)->GetText(), table.GetCellText(column, 1));
    }
    table.SetScrollOffset({0, 60});
    EXPECT_EQ(table.GetColumn(1).GetTopIndex(), 3);
    EXPECT_EQ(Printable(table.GetColumn(1).GetItemControl(0)->GetText()), "3");
    EXPECT_EQ(harness.Find(u"buttonColumnHeader2").GetPositionInRoot(), headerInRoot);
    // The first column scrolled by its keys takes the table and the other column along.
    table.GetColumn(0).ScrollToItem(9);
    // Four rows of 20 fit in the view, so bringing row 9 to its bottom edge takes 10 * 20 - 80 =
    // 120, which leaves row 6 on top.
    EXPECT_EQ(table.GetScrollOffset().y, 120);
    EXPECT_EQ(table.GetColumn(1).GetTopIndex(), 6);
}

TEST_F(MultiColumnListBoxTest, AfterASkinChangeTheHeadersStayAndTheColumnsScrollTheirItems) {
    Fill({{"a", "0"}, {"b", "1"}, {"c", "2"}, {"d", "3"}, {"e", "4"}, {"f", "5"}});
    const PointT<double> header = harness.Find(u"buttonColumnHeader2").GetPositionInRoot();
    const PointT<double> column = table.GetColumn(1).GetPositionInRoot();
    // Applies the skin again from the root control down, which lays out headers and columns anew.
    // The positions taken before must still hold after the scroll: the columns stay put and their
    // items move, 40 pixels putting row 2 on top.
    ASSERT_EQ(harness.factory->ApplySkinToControl(harness.window->GetRootControl()), S_OK);
    table.SetScrollOffset({0, 40});
    EXPECT_EQ(harness.Find(u"buttonColumnHeader2").GetPositionInRoot(), header);
    EXPECT_EQ(table.GetColumn(1).GetPositionInRoot(), column);
    EXPECT_EQ(Printable(table.GetColumn(1).GetItemControl(0)->GetText()), "2");
}

TEST_F(MultiColumnListBoxTest, WithFewerHeadersThanColumnsAHeaderSortsItsOwnColumn) {
    const RCPtr<LMultiColumnListBox> lone = DynamicRCPtrCast<LMultiColumnListBox>(harness.Make(u"oneHeader"));
    ASSERT_TRUE(lone);
    ASSERT_EQ(lone->GetColumnCount(), 2);
    ASSERT_EQ(lone->GetHeaderCount(), 1);
    for (const auto& [first, second] : std::vector<Row>{{"b", "1"}, {"a", "2"}}) {
        lone->GetColumn(0).AppendItem(LListBox::MakeTextItem(WString(first.c_str())));
        lone->GetColumn(1).AppendItem(LListBox::MakeTextItem(WString(second.c_str())));
    }
    // The click is sent as a notification from the header itself, without the pointer. The second
    // column has no header and must still follow, so "2" moves up with "a".
    ScrollSkin::SendFrom(*TestSupport::ControlHarness::Find(*lone, u"buttonColumnHeader1"),
                         u"NID_LEFT_CLICK");
    EXPECT_EQ(Printable(lone->GetCellText(0, 0)), "a");
    EXPECT_EQ(Printable(lone->GetCellText(1, 0)), "2");
}

TEST_F(MultiColumnListBoxTest, ASortThatCannotSetAColumnAsideRaisesAndLeavesTheOthersFollowed) {
    Fill({{"b", "2"}, {"a", "1"}});
    const RCPtr<LListBox> first(&table.GetColumn(0));
    // Ends the table's own subscription to the first column, so that the sort finds none to set
    // aside there and fails before any row has moved.
    table.Unsubscribe(first, NID_SELECTION_CHANGE);
    EXPECT_EQ(TestSupport::ErrorOf([&] { table.PerformSort(0); }),
              "Failed Result : OVRESULT = 80004005 : OV::LMultiColumnListBox::PerformSort : "
              "Controls\\MultiColumnListBox : Line 708");
    EXPECT_EQ(Printable(table.GetCellText(0, 0)), "b");
    // The second column, set aside first, was followed again: there is a subscription to end.
    EXPECT_EQ(table.Unsubscribe(RCPtr<LListBox>(&table.GetColumn(1)), NID_SELECTION_CHANGE), S_OK);
    // The second attempt answers 1, as there is no subscription left, which shows that the call
    // before really ended one.
    EXPECT_EQ(table.Unsubscribe(RCPtr<LListBox>(&table.GetColumn(1)), NID_SELECTION_CHANGE), 1);
}

// A table sorted by its first column under its headers, one row selected, scrolled by a row with the bar
// beside it.
TEST_F(MultiColumnListBoxTest, Picture) {
    // Case does not count in the sort, giving Apple, banana, cherry, fig, kiwi, pear. Row 2 is
    // then cherry, and after the scroll by 20 the view runs from banana to kiwi with cherry
    // second.
    Fill({{"pear", "4"}, {"Apple", "12"}, {"fig", "7"}, {"banana", "3"}, {"cherry", "25"}, {"kiwi", "9"}});
    Click({240, 208});
    table.GetColumn(0).SelectRange(2, -1, true);
    table.SetScrollOffset({0, 20});
    harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(table), "multi_column_list_box",
                                           {.channel = 64, .pixelShare = 0.02}));
}

} // namespace
} // namespace OV
