#include "OVFramework/Notification/IndexedDataParam.h"
#include "tests/OVFramework/Controls/ComboSkin.h"
#include "tests/Support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using ComboSkin::CheckedCombo;
using ComboSkin::ComboWindow;
using ListSkin::kDiamond;
using ListSkin::kDisc;
using ListSkin::kHole;
using ListSkin::kMark;
using TestSupport::ControlHarness;

// "checks", a checked combo box over a check list at (20, 20), and "icons", one over an icon list at
// (20, 100), each with the items a to c; "other" takes the focus away.
class CheckedComboBoxTest : public ComboWindow, public testing::Test {
protected:
    CheckedComboBoxTest()
        : ComboWindow(ComboSkin::ChoiceDocument(CheckedCombo("checks", 20, 20, false) +
                                                CheckedCombo("icons", 20, 100, true) +
                                                ComboSkin::Combo("other", 20, 200)),
                      &ComboSkin::RegisterChoiceClasses) {
        for (LCheckedComboBox* box : {&checks, &icons}) {
            for (const char16_t* text : {u"a", u"b", u"c"})
                box->AddItem(text);
        }
    }

    LCheckedComboBox& Checked(const char16_t* name) const {
        return dynamic_cast<LCheckedComboBox&>(harness.Find(name));
    }
    // The painted colour at the centre of the box's own check box.
    uint32_t CheckBoxCentre(const LCheckedComboBox& box) {
        harness.Paint();
        const PointT<int32_t> at = box.GetCheckBox()->GetPositionInRoot().GetRounded();
        uint32_t argb = 0;
        harness.Picture()->GetPixel(at.x + 6, at.y + 6, argb);
        return argb;
    }
    // Clicks the check box of the list's row; the list opens first when closed.
    void ClickCheck(LCheckedComboBox& box, int32_t row) {
        if (!box.IsDroppedDown())
            box.ShowDropDown(true);
        const PointT<int32_t> list = box.GetListBox()->GetPositionInRoot().GetRounded();
        harness.Press({list.x + 10, list.y + 10 + 20 * row});
        harness.Release({list.x + 10, list.y + 10 + 20 * row});
    }

    LCheckedComboBox& checks = Checked(u"checks");
    LCheckedComboBox& icons = Checked(u"icons");
};

TEST_F(CheckedComboBoxTest, BothNamesMakeACheckedComboBoxOverACheckedList) {
    for (LCheckedComboBox* box : {&checks, &icons}) {
        ASSERT_TRUE(box->GetCheckedListBox());
        EXPECT_TRUE(box->GetCheckedListBox()->IsDropDownMode());
        EXPECT_FALSE(box->IsDroppedDown());
        EXPECT_TRUE(box->GetCheckBox()->UsesParentToolTip());
    }
}

// Seven looks of the combo box while nothing is checked, the same seven plus 7 while something is.
TEST_F(CheckedComboBoxTest, TheLooksFollowTheStateAndWhetherAnItemIsChecked) {
    for (const bool anyChecked : {false, true}) {
        SCOPED_TRACE(anyChecked);
        checks.GetCheckedListBox()->SetItemChecked(1, anyChecked);
        ComboSkin::ExpectDropDownLooks(harness, checks, {80, 30}, Box(u"other"), anyChecked ? 7 : 0);
    }
}

TEST_F(CheckedComboBoxTest, TheFirstCheckAndTheLastUncheckSwitchTheLooksAndEveryCheckIsPassedOnOnce) {
    LCheckedListBox& list = *checks.GetCheckedListBox();
    std::vector<RCPtr<LRefCountedObject>> fromList, fromBox;
    DeliveryLog log;
    const auto watch = [&log](LNotificationDistributor& from, std::vector<RCPtr<LRefCountedObject>>& data) {
        const RCPtr<LRecorder> recorder = LRecorder::Create("", &log);
        recorder->action = [&data](LRecorder&, const RCPtr<LNotification>& notification) {
            data.push_back(notification->GetData());
        };
        recorder->Subscribe(RCPtr<LNotificationDistributor>(&from), u"NID_ITEM_CHECK_CHANGE", 0);
        return recorder;
    };
    const RCPtr<LRecorder> listWatch = watch(list, fromList);
    const RCPtr<LRecorder> boxWatch = watch(checks, fromBox);

    struct Step {
        int32_t row;
        int32_t checked;
    };
    for (const Step& step : {Step{0, 1}, Step{2, 2}, Step{0, 1}, Step{2, 0}}) {
        ClickCheck(checks, step.row);
        EXPECT_EQ(list.GetCheckedCount(), step.checked);
        // At once, whatever else changes the look afterwards.
        EXPECT_EQ(checks.GetActiveLookIndex() >= 7, step.checked > 0) << step.row;
        checks.ShowDropDown(false);
        harness.Move({190, 290});
        Box(u"other").SetFocus(true);
        EXPECT_EQ(checks.GetActiveLookIndex(), step.checked > 0 ? 7 : 0) << step.row;
    }
    ASSERT_EQ(fromBox.size(), 4u);
    EXPECT_EQ(fromBox, fromList);
    const auto* last = dynamic_cast<const LIndexedDataWithValueParam*>(fromBox.back().Get());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetIndex(), 2);
    EXPECT_EQ(last->GetValue(), 0.0);
    const NotificationID checkChange = InternNotificationID(u"NID_ITEM_CHECK_CHANGE");
    listWatch->Unsubscribe(RCPtr<LNotificationDistributor>(&list), checkChange);
    boxWatch->Unsubscribe(RCPtr<LNotificationDistributor>(&checks), checkChange);
}

TEST_F(CheckedComboBoxTest, TheCheckBoxFollowsTheChosenItem) {
    LCheckedListBox& list = *checks.GetCheckedListBox();
    LButton& box = *checks.GetCheckBox();
    list.SetItemChecked(1, true);
    for (const auto& [index, value] :
         {std::pair{1, 1.0}, std::pair{0, 0.0}, std::pair{2, 0.0}, std::pair{1, 1.0}}) {
        checks.SetSelectedIndex(index);
        EXPECT_EQ(box.GetValue(), value) << index;
    }
    // No item, or one past the end, leaves it as it is.
    checks.SetSelectedIndex(-1);
    checks.SetSelectedIndex(3);
    EXPECT_EQ(box.GetValue(), 1.0);

    // The user checking the chosen item in the open list, or unchecking it; another item's check leaves it.
    checks.SetSelectedIndex(0);
    for (const auto& [row, value] : {std::pair{0, 1.0}, std::pair{2, 1.0}, std::pair{0, 0.0}}) {
        ClickCheck(checks, row);
        EXPECT_EQ(box.GetValue(), value) << row;
    }
}

// Whether every look of the button shows its skin's own picture: none replaced.
bool ShowsSkinsPicture(const LButton& button) {
    for (uint32_t look = 0; look < button.GetLookCount(); ++look) {
        if (button.GetLook(static_cast<int32_t>(look))->GetClientPart())
            return false;
    }
    return true;
}

// Without pictures in its list the box's check box stays a check box: active, and showing its skin's looks
// whatever is chosen, also nothing.
TEST_F(CheckedComboBoxTest, WithoutItemPicturesTheCheckBoxStaysActiveAndVisible) {
    LButton& box = *checks.GetCheckBox();
    EXPECT_FALSE(box.IsPassive());
    for (const int32_t index : {-1, 0, 2}) {
        checks.SetSelectedIndex(index);
        checks.LayoutParts();
        EXPECT_TRUE(ShowsSkinsPicture(box)) << index;
        EXPECT_EQ(CheckBoxCentre(checks), kHole) << index;
    }
    checks.GetCheckedListBox()->SetItemChecked(1, true);
    checks.SetSelectedIndex(1);
    EXPECT_EQ(CheckBoxCentre(checks), kMark);
    // Active: the pointer reaches it.
    const PointT<int32_t> at = box.GetPositionInRoot().GetRounded();
    harness.Move({at.x + 6, at.y + 6});
    EXPECT_EQ(harness.window->GetHoverControl().Get(), &box);
}

TEST_F(CheckedComboBoxTest, WithItemPicturesTheCheckBoxIsAPassivePictureOfTheChosenItem) {
    LButton& box = *icons.GetCheckBox();
    EXPECT_TRUE(box.IsPassive());
    for (const auto& [index, colour] : {std::pair{0, kDisc}, std::pair{1, kDiamond}, std::pair{2, kDisc}}) {
        icons.SetSelectedIndex(index);
        EXPECT_EQ(box.GetLook(box.GetActiveLookIndex())->GetClientPart()->GetBitmap(),
                  icons.GetCheckedListBox()->GetItemIcon(index))
            << index;
        EXPECT_EQ(CheckBoxCentre(icons), colour) << index;
    }
    // Nothing chosen: the skin's own picture again.
    icons.SetSelectedIndex(-1);
    icons.LayoutParts();
    EXPECT_TRUE(ShowsSkinsPicture(box));
}

TEST_F(CheckedComboBoxTest, AComboBoxOverAPlainListFailsToInitialize) {
    std::string plainList = CheckedCombo("plainList", 0, 0, false);
    plainList.replace(plainList.find("Framework.CheckedListBox"), 24, "Framework.ListBox");
    std::string document = ComboSkin::ChoiceDocument({});
    document.insert(document.find("</Skin></Skins>"), plainList);
    ComboWindow window(document, &ComboSkin::RegisterChoiceClasses);
    const RCPtr<LCheckedComboBox> box =
        ComboSkin::Uninitialized<LCheckedComboBox>(window.harness, u"plainList");
    EXPECT_EQ(box->Initialize(), E_FAIL);
    EXPECT_FALSE(box->GetCheckedListBox());
    EXPECT_EQ(box->LayoutParts(), S_OK);
}

// A checked combo box whose chosen item is checked (the looks from 7 on), one over an icon list showing the
// chosen item's diamond, and below them an open combo slider at half its range.
TEST(CheckedComboBoxPictureTest, Picture) {
    ComboWindow window(ComboSkin::ChoiceDocument(CheckedCombo("checks", 20, 20, false) +
                                                 CheckedCombo("icons", 20, 60, true) +
                                                 ComboSkin::ComboSlider("level", 20, 100, 157)),
                       &ComboSkin::RegisterChoiceClasses);
    auto& checks = dynamic_cast<LCheckedComboBox&>(window.harness.Find(u"checks"));
    auto& icons = dynamic_cast<LCheckedComboBox&>(window.harness.Find(u"icons"));
    auto& level = dynamic_cast<LComboSlider&>(window.harness.Find(u"level"));
    for (LCheckedComboBox* box : {&checks, &icons}) {
        for (const char16_t* text : {u"first", u"second", u"third"})
            box->AddItem(text);
    }
    checks.GetCheckedListBox()->SetItemChecked(1, true);
    checks.SetSelectedIndex(1);
    checks.UpdateLooks();
    icons.SetSelectedIndex(1);
    level.SetValue(0.5);
    level.ShowDropDown(true);
    window.harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*window.harness.Picture(), "checked_combo_and_combo_slider",
                                           {.channel = 64, .pixelShare = 0.02}));
}

} // namespace
} // namespace OV
