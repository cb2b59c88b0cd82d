/*
 * Exercises the combo box in a simulated window: Combo and Document write the skin text,
 * ComboWindow builds and shows the controls, and Box finds one by name. Tests call the box
 * directly or send presses, moves and keys through the harness, then compare the box's index and
 * text with its inner list and the recorded notifications. The coordinates follow from the skin:
 * boxes are 120 x 20, items are 16 high, and a list opening downwards starts at the box's lower
 * edge. PlainDropDown repeats the press and release checks with an owner that is not a combo box.
 */
#include "tests/OVFramework/Controls/ComboSkin.h"
#include "tests/Support/Golden.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using ComboSkin::Combo;
using ComboSkin::ComboWindow;
using ComboSkin::Document;
using ComboSkin::Param;
using TestSupport::ControlHarness;

// The virtual key sits in the upper 16 bits. The shift binds tighter than the |, so Down is
// 0x00280000 combined with the key-down code.
constexpr uint32_t kDownKey = KeyCode::kKeyDown | 0x28u << 16;
constexpr uint32_t kEnterKey = KeyCode::kKeyDown | 0x0Du << 16;
constexpr uint32_t kEscapeKey = KeyCode::kKeyDown | 0x1Bu << 16;

// The window's "combo" at (20, 20) with the items a to e, and "other" below it.
class ComboBoxTest : public ComboWindow, public testing::Test {
protected:
    // The base class builds the whole window before the members are initialised, so Box can
    // already find the controls for them. The items come last and get the indexes 0 to 4, with
    // nothing selected.
    ComboBoxTest() : ComboWindow(Document(Combo("combo", 20, 20) + Combo("other", 20, 100))) {
        for (const char16_t* text : {u"a", u"b", u"c", u"d", u"e"})
            combo.AddItem(text);
    }

    // Must stay declared before list: members are initialised in declaration order, and list is
    // read through combo.
    LComboBox& combo = Box(u"combo");
    LListBox& list = *combo.GetListBox();
};

TEST(ComboBoxInitialIndexTest, AnIndexWithinTheItemsIsSelectedAndAnyOtherSelectsNothingAndKeepsTheText) {
    struct Row {
        const char* param;
        int32_t selected;
        const char* text;
    };
    // Three items make 0 to 2 valid. " 1.9x" is read as 1, while a missing parameter and a text
    // without a number count as 0. 3, -1 and 1e30, which is too large for an int32_t, select
    // nothing and leave the LABEL text "pick".
    for (const Row& row :
         {Row{nullptr, 0, "zero"}, Row{"2", 2, "two"}, Row{" 1.9x", 1, "one"}, Row{"none", 0, "zero"},
          Row{"3", -1, "pick"}, Row{"-1", -1, "pick"}, Row{"1e30", -1, "pick"}}) {
        SCOPED_TRACE(row.param ? row.param : "no parameter");
        ComboWindow window(
            Document(Combo("combo", 20, 20, {}, false,
                           row.param ? Param("INITIAL_SELECTED_INDEX", row.param) : std::string()),
                     ListSkin::Strings(
                         "combo", {"ITEM.0", "zero", "ITEM.1", "one", "ITEM.2", "two", "LABEL", "pick"})));
        LComboBox& combo = window.Box(u"combo");
        EXPECT_EQ(combo.GetSelectedIndex(), row.selected);
        // The inner list keeps its own selection, which must agree with the box: index -1 means no
        // selected item there either.
        EXPECT_EQ(combo.GetListBox()->GetSelectedCount(), row.selected < 0 ? 0 : 1);
        EXPECT_EQ(Printable(combo.GetText()), row.text);
    }
}

TEST(ComboTextBoxTest, TheTextBoxShowsTheInitialItemFromTheStart) {
    // An empty string stands for no parameter at all: *param is then the terminating zero, and
    // Combo writes no parameter list.
    for (const auto& [param, text] : {std::pair{"", "zero"}, std::pair{"2", "two"}}) {
        SCOPED_TRACE(param);
        ComboWindow window(Document(
            Combo("typed", 20, 20, {}, true, *param ? Param("INITIAL_SELECTED_INDEX", param) : std::string()),
            ListSkin::Strings("typed", {"ITEM.0", "zero", "ITEM.1", "one", "ITEM.2", "two"})));
        LComboBox& combo = window.Box(u"typed");
        EXPECT_EQ(Printable(combo.GetText()), text);
        EXPECT_EQ(Printable(combo.GetTextBox()->GetText()), text);
    }
}

TEST_F(ComboBoxTest, OnlyAChangeToAnotherItemIsAnnounced) {
    harness.Listen(combo, {u"NID_SELECTION_CHANGE"});
    EXPECT_EQ(combo.SetSelectedIndex(1), 1);
    EXPECT_EQ(Printable(combo.GetText()), "b");
    EXPECT_EQ(combo.SetSelectedIndex(1), 1);
    // Two calls with index 1 leave one entry. Taking the entries empties the record, so the later
    // check sees only what -1 and 5 cause.
    EXPECT_EQ(harness.TakeNotifications(), (std::vector<std::string>{"combo:NID_SELECTION_CHANGE"}));
    EXPECT_EQ(combo.SetSelectedIndex(-1), -1);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    // Five items end at index 4, so 5 is out of range and is answered with -1, just as clearing
    // is.
    EXPECT_EQ(combo.SetSelectedIndex(5), -1);
    EXPECT_TRUE(harness.TakeNotifications().empty());
    // A typed text chooses the last item of that text, or none.
    EXPECT_EQ(combo.SetValueFromText(u"d"), S_OK);
    EXPECT_EQ(combo.GetSelectedIndex(), 3);
    // Setting the text the box already has returns 1 instead of S_OK, so callers can tell that
    // nothing changed.
    EXPECT_EQ(combo.SetValueFromText(u"d"), 1);
    EXPECT_EQ(combo.SetValueFromText(u"zz"), S_OK);
    EXPECT_EQ(combo.GetSelectedIndex(), -1);
}

TEST_F(ComboBoxTest, InsertingKeepsTheSelectedItemAndAnItemOfTheTextIsSelectedWhenNothingWas) {
    // Item b starts at 1 and moves to 2 when z is put before it. The index in the box and the one
    // in the list's own selection must both move, without leaving the old 1 behind.
    combo.SetSelectedIndex(1);
    EXPECT_EQ(combo.InsertItem(0, LListBox::MakeTextItem(u"z")), 0);
    EXPECT_EQ(combo.GetSelectedIndex(), 2);
    EXPECT_EQ(Printable(combo.GetItem(2)->ToString()), "b");
    EXPECT_EQ(list.GetSelectedIndices().GetCount(), 1u);
    EXPECT_EQ(*list.GetSelectedIndices().GetItem(0), 2u);

    // No item reads q yet, so this clears the selection but keeps the text. The six items z and a
    // to e end at 5, so the new q lands at 6 and is selected because it matches the text.
    combo.SetValueFromText(u"q");
    EXPECT_EQ(combo.AddItem(u"q"), 6);
    EXPECT_EQ(combo.GetSelectedIndex(), 6);
    // With seven items, 7 would still append, but 8 leaves a gap and is refused, as is a null
    // item. The empty slot at 7 afterwards shows that neither call added anything.
    EXPECT_EQ(combo.InsertItem(8, LListBox::MakeTextItem(u"far")), E_INVALIDARG);
    EXPECT_EQ(combo.InsertItem(0, RCPtr<LTaggableObject>()), E_INVALIDARG);
    EXPECT_FALSE(combo.GetItem(7));
}

// The list opens on the side with room: a table of the box's place, the items and the list's fixed
// maximum height (0: none). The window is 300 high and keeps a margin of 5.
TEST(ComboBoxPlacementTest, TheListOpensOnTheSideWithRoomAndStaysInsideTheWindow) {
    struct Row {
        int y;
        int items;
        int maximum;
        bool above;
    };
    // The list may reach from 5 to 295. A box at 20 ends at 40 and has 255 below, enough for 5 x
    // 16 = 80. A box at 250 ends at 270 with only 25 below, but has 245 above.
    for (const Row& row : {Row{20, 5, 0, false}, Row{250, 5, 0, true},
                           // 135 above and below: below, though neither side holds the 160 wanted.
                           Row{140, 10, 0, false},
                           // A fixed maximum of 48 decides: the 32 wanted fit the 45 below, 48 do not.
                           Row{230, 2, 48, true},
                           // 48 fit the 100 below, though the 160 wanted would make it open above.
                           Row{175, 10, 48, false}}) {
        SCOPED_TRACE(row.y);
        ComboWindow window(Document(Combo(
            "combo", 20, row.y, row.maximum ? "YMaxSizeAbs=\"" + std::to_string(row.maximum) + "\"" : "")));
        LComboBox& combo = window.Box(u"combo");
        for (int i = 0; i < row.items; ++i)
            combo.AddItem(u"item");
        ASSERT_EQ(combo.ShowDropDown(true), S_OK);
        ASSERT_TRUE(combo.IsDroppedDown());
        const LListBox& list = *combo.GetListBox();
        const double top = list.GetPositionInRoot().y;
        const double bottom = top + list.GetRect().height;
        // Opened above, the list's lower edge touches the box's top; opened below, its top touches
        // the box's lower edge, 20 further down.
        EXPECT_EQ(row.above ? bottom : top, row.above ? row.y : row.y + 20);
        EXPECT_GE(top, 5);
        EXPECT_LE(bottom, 295);
        if (row.maximum) {
            EXPECT_LE(list.GetRect().height, row.maximum);
        }
        // With nothing selected, the caret still starts on the first item, so the keys have a
        // place to move from.
        EXPECT_EQ(list.GetCaretIndex(), 0);
    }
}

TEST(ComboBoxPlacementTest, AListPastTheRightEdgeMovesLeftIntoTheWindow) {
    // Starting at 150 and at least 120 wide, the list would reach 270 in a window 200 wide. It is
    // moved so that its right edge is exactly 200.
    ComboWindow window(Document(Combo("combo", 150, 20, "XMinSizeAbs=\"120\"")));
    LComboBox& combo = window.Box(u"combo");
    combo.AddItem(u"a");
    combo.ShowDropDown(true);
    const LListBox& list = *combo.GetListBox();
    EXPECT_EQ(list.GetPositionInRoot().x + list.GetRect().width, 200);
}

// Before the box has a window, the screen's work area bounds the list.
TEST_F(ComboBoxTest, AClosedListOfManyItemsKeepsNoMoreItemControlsThanTheScreenShows) {
    combo.SetItemCount(1000);
    combo.ShowDropDown(true);
    combo.ShowDropDown(false);
    combo.SetItemCount(2000);
    RectT<int32_t> area;
    harness.application.GetWorkArea(area);
    // Item controls are made for the rows that fit, not one for each item: a work area 1080 high
    // allows 1080 / 16 + 2 = 69 of them for 2000 items.
    EXPECT_LE(list.GetItemControlCount(), area.height / 16 + 2);
}

TEST_F(ComboBoxTest, OpeningSelectsTheFirstItemOfTheTextAndShowsIt) {
    for (int i = 0; i < 20; ++i)
        combo.AddItem(u"same");
    combo.SetValueFromText(u"same");
    combo.ShowDropDown(true);
    // The items a to e take 0 to 4, so the twenty equal ones are 5 to 24, and the caret must
    // settle on 5. The two checks on the top index then place 5 within the visible rows.
    EXPECT_EQ(list.GetCaretIndex(), 5);
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_LE(list.GetTopIndex(), 5);
    EXPECT_GT(list.GetTopIndex() + list.GetRect().height / list.GetItemHeight(), 5);
}

TEST_F(ComboBoxTest, APressOpensAndAPressOnTheOpenBoxClosesWithoutReopening) {
    harness.Press({80, 30});
    harness.Release({80, 30});
    EXPECT_TRUE(combo.IsDroppedDown());
    // The press alone closes the list. The release that follows must not count as a new click, or
    // the list would open again at once.
    harness.Press({80, 30});
    EXPECT_FALSE(combo.IsDroppedDown());
    harness.Release({80, 30});
    EXPECT_FALSE(combo.IsDroppedDown());
    harness.Press({80, 30});
    EXPECT_TRUE(combo.IsDroppedDown());
    harness.Release({80, 30});
}

TEST_F(ComboBoxTest, KeysOpenAndCloseAndTheFocusLeavingCloses) {
    combo.SetFocus(true);
    // Each key acts on the state the one before it left, so the order of the pairs matters: Down
    // and Enter open the closed list, and Escape closes it.
    for (const auto& [key, open] : {std::pair{kDownKey, true}, std::pair{kEscapeKey, false},
                                    std::pair{kEnterKey, true}, std::pair{kEscapeKey, false}}) {
        harness.Key(key);
        EXPECT_EQ(combo.IsDroppedDown(), open);
    }
    // Opened once more so that the focus moving to the other box has something to close. Neither
    // Enter nor the closing may choose an item.
    harness.Key(kEnterKey);
    Box(u"other").SetFocus(true);
    EXPECT_FALSE(combo.IsDroppedDown());
    EXPECT_EQ(combo.GetSelectedIndex(), -1);
}

TEST_F(ComboBoxTest, PressDragIntoTheListAndReleasePicksTheItemThere) {
    harness.Listen(combo, {u"NID_SELECTION_CHANGE"});
    harness.Press({80, 30});
    // The list starts at 40, below the box. At y 45 the pointer is on item 0; at 62 it is on (62 -
    // 40) / 16 = 1, so b is chosen on release.
    harness.Move({70, 45});
    harness.Move({70, 62});
    harness.Release({70, 62});
    EXPECT_FALSE(combo.IsDroppedDown());
    EXPECT_EQ(combo.GetSelectedIndex(), 1);
    EXPECT_EQ(Printable(combo.GetText()), "b");
    EXPECT_EQ(harness.TakeNotifications(), (std::vector<std::string>{"combo:NID_SELECTION_CHANGE"}));
}

TEST_F(ComboBoxTest, AReleaseOutsideTheBoxHidesTheListWithoutChoosing) {
    harness.Press({80, 30});
    // The box and its list of 5 x 16 = 80 cover x 20 to 140 and y 20 to 120, so this point is
    // outside both.
    harness.Move({180, 250});
    harness.Release({180, 250});
    EXPECT_FALSE(combo.IsDroppedDown());
    EXPECT_EQ(combo.GetSelectedIndex(), -1);
}

TEST_F(ComboBoxTest, TheLooksFollowTheState) {
    ComboSkin::ExpectDropDownLooks(harness, combo, {80, 30}, Box(u"other"));
}

TEST(ComboTextBoxTest, AValidatedTextSelectsItsItemBeforeItIsPassedOnOnce) {
    ComboWindow window(Document(Combo("typed", 20, 20, {}, true)));
    LComboBox& combo = window.Box(u"typed");
    combo.AddItem(u"apple");
    combo.AddItem(u"pear");
    LTextBox& text = *combo.GetTextBox();
    // The box's text box has the focus from the start: focusing it again validates it.
    text.SetFocus(true);
    // Listening starts only after the focus call above, so the validation which that call causes
    // is not recorded.
    window.harness.Listen(combo,
                          {u"NID_SELECTION_CHANGE", u"NID_TEXTBOX_VALIDATING", u"NID_TEXTBOX_VALIDATED"});
    for (const char16_t c : std::u16string(u"pear"))
        window.harness.Character(c);
    window.harness.Key(kEnterKey);
    EXPECT_EQ(combo.GetSelectedIndex(), 1);
    EXPECT_EQ(Printable(combo.GetText()), "pear");
    // The order is part of the check: the selection changes between the two text box
    // notifications, so a listener to the second one already finds index 1.
    EXPECT_EQ(window.harness.TakeNotifications(),
              (std::vector<std::string>{"typed:NID_TEXTBOX_VALIDATING", "typed:NID_SELECTION_CHANGE",
                                        "typed:NID_TEXTBOX_VALIDATED"}));

    // Choosing an item writes it into the text box; the text box taking the focus closes the list.
    combo.SetSelectedIndex(0);
    EXPECT_EQ(Printable(text.GetText()), "apple");
    combo.ShowDropDown(true);
    ASSERT_TRUE(combo.IsDroppedDown());
    text.SetFocus(true);
    EXPECT_FALSE(combo.IsDroppedDown());
}

TEST_F(ComboBoxTest, AListenerThatRefillsOnEveryOpeningIsToldOnceWhenTheCountChangesWhileOpen) {
    DeliveryLog log;
    const RCPtr<LRecorder> refiller = LRecorder::Create("refiller", &log);
    refiller->action = [this](LRecorder&, const RCPtr<LNotification>&) {
        combo.SetItemCount(3);
    };
    refiller->Subscribe(RCPtr<LNotificationDistributor>(&combo), u"NID_DROPDOWN_OPENING", 0);
    // The listener changes the count while the opening is being announced, and that must not
    // announce it a second time.
    combo.ShowDropDown(true);
    EXPECT_EQ(log.size(), 1u);
    // The call returns the 8 asked for, but it also announces the opening again, and the listener
    // cuts the list back to 3. If that inner change were announced too, the two would call each
    // other without end.
    EXPECT_EQ(combo.SetItemCount(8), 8);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_TRUE(combo.IsDroppedDown());
}

TEST_F(ComboBoxTest, WithoutAListInitializingFailsAndEveryListOperationFails) {
    const RCPtr<LComboBox> bare = ComboSkin::Uninitialized<LComboBox>(harness, u"bare");
    EXPECT_EQ(bare->Initialize(), E_FAIL);
    EXPECT_EQ(bare->LayoutParts(), S_OK);
    EXPECT_EQ(bare->AddItem(u"a"), E_FAIL);
    EXPECT_EQ(bare->InsertItem(0, LListBox::MakeTextItem(u"a")), E_FAIL);
    EXPECT_EQ(bare->SetItemCount(2), E_FAIL);
    EXPECT_EQ(bare->SetSelectedIndex(0), -1);
    EXPECT_EQ(bare->ShowDropDown(true), E_FAIL);
    EXPECT_FALSE(bare->IsDroppedDown());
    EXPECT_FALSE(bare->GetItem(0));
    // The text does not need a list, so setting it succeeds; there is just no item to select.
    EXPECT_EQ(bare->SetValueFromText(u"a"), S_OK);
    EXPECT_EQ(bare->GetSelectedIndex(), -1);
}

// A drop-down of another kind: it shows and hides its list itself.
class PlainDropDown : public LDropDownControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<PlainDropDown>(out, parent, descriptor);
    }
    using LDropDownControl::LDropDownControl;

    // Read from the list itself instead of a separate flag, so the answer stays right when the
    // list is hidden by something other than ShowDropDown.
    bool IsDroppedDown() const override { return List().GetLayout()->visible; }
    OVRESULT ShowDropDown(bool open) override {
        List().SetVisible(open);
        return S_OK;
    }
    // Needs a child named "listBox": the pointer is dereferenced unchecked, and the cast throws if
    // the child is of another class.
    LListBox& List() const { return dynamic_cast<LListBox&>(*FindChildByName(u"listBox")); }

protected:
    // Protected, so that tests cannot put one on the stack or delete it directly; they hold it
    // through the control tree.
    ~PlainDropDown() override = default;
};

TEST(DropDownListTest, AReleaseOutsideAnyDropDownOwnerHidesItsList) {
    std::string document = Document(Combo("plain", 20, 20));
    // "Framework.ComboBox" is 18 characters long. Only the first match is replaced, which is the
    // box "plain"; the skin's "bare" box keeps its class.
    document.replace(document.find("Framework.ComboBox"), 18, "Test.DropDown");
    // The class has to be registered before the window is shown, because showing it creates the
    // controls. ComboWindow runs this callback first.
    ComboWindow window(document, [](ControlHarness& harness) {
        harness.Register(u"Test.DropDown", &PlainDropDown::Create);
    });
    auto& plain = dynamic_cast<PlainDropDown&>(window.harness.Find(u"plain"));
    LListBox& list = plain.List();
    list.SetDropDownMode(true);
    list.AppendItem(LListBox::MakeTextItem(u"a"));
    list.SetAxisLayoutRules(1, list.GetLayout()->yPosition, {LLayoutDescriptor::kSizeFixed, WString(), 0, 16},
                            false);
    // A press opens it; a press on it while open closes it and opens nothing.
    window.harness.Press({80, 30});
    window.harness.Release({80, 30});
    ASSERT_TRUE(plain.IsDroppedDown());
    window.harness.Press({80, 30});
    window.harness.Release({80, 30});
    EXPECT_FALSE(plain.IsDroppedDown());

    plain.ShowDropDown(true);
    // ShowDropDown of this class only makes the list visible, so the focus is given to it here.
    list.SetFocus(true);
    // The list covers y 40 to 56, one item high. The press at 48 starts on that item, and the
    // release at 150 is below both list and box.
    window.harness.Press({60, 48});
    window.harness.Move({60, 150});
    window.harness.Release({60, 150});
    EXPECT_FALSE(plain.IsDroppedDown());
}

// Side by side: a closed box above an open one whose second item the pointer is over, and the same window
// with the lower box opened above itself.
TEST(ComboBoxPictureTest, Picture) {
    ComboWindow window(Document(Combo("combo", 20, 20) + Combo("low", 20, 250)));
    LComboBox& combo = window.Box(u"combo");
    LComboBox& low = window.Box(u"low");
    for (const char16_t* text : {u"first", u"second", u"third", u"fourth"}) {
        combo.AddItem(text);
        low.AddItem(text);
    }
    combo.SetSelectedIndex(2);
    low.SetSelectedIndex(0);
    ControlHarness& harness = window.harness;
    harness.Press({80, 30});
    harness.Release({80, 30});
    // The upper list starts at 40, so y 64 is on item (64 - 40) / 16 = 1, the second.
    harness.Move({60, 64});
    harness.Paint();
    const auto below = harness.Picture();
    // The lower box ends at 270, which leaves 25 to the limit of 295, too little for 4 x 16 = 64,
    // so its list opens upwards. The first picture has to be taken before this press.
    harness.Press({80, 260});
    harness.Release({80, 260});
    harness.Move({190, 290});
    harness.Paint();
    const auto above = harness.Picture();

    Platform::Graphics::Image picture(below->GetWidth() * 2, below->GetHeight());
    uint32_t* pixels = picture.WritablePixels();
    for (int32_t y = 0; y < below->GetHeight(); ++y) {
        for (int32_t x = 0; x < below->GetWidth(); ++x) {
            // Both pictures share one source index, but the target rows are twice as long. With a
            // width of 200, pixel (3, 1) is read at 203 and written at 403 on the left and 603 on
            // the right.
            const int32_t source = y * below->GetWidth() + x;
            pixels[y * picture.GetWidth() + x] = below->GetPixels()[source];
            pixels[y * picture.GetWidth() + below->GetWidth() + x] = above->GetPixels()[source];
        }
    }
    EXPECT_TRUE(TestSupport::MatchesGolden(picture, "combo_box_states", {.channel = 64, .pixelShare = 0.02}));
}

} // namespace
} // namespace OV
