/*
 * Tests a combo box whose drop-down panel holds a slider, and checks that box, slider and shown
 * text agree on one value. A value set on the box goes on to the slider, and a drag of the thumb
 * comes back as the box's value and text. Values are normalized from 0 to 1 and scaled to the
 * slider's range of 0 to 127 for the text. The placement test builds its own window for each row,
 * because the box's position is part of the document.
 */
#include "tests/OVFramework/Controls/ComboSkin.h"
#include "tests/OVFramework/Controls/ValueSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OV {
namespace {

using ComboSkin::ComboWindow;
using TestSupport::ControlHarness;

// "level", a combo slider at (20, 20) with a 157-wide panel; "other" takes the focus away; "bare", outside
// the window, has no panel.
class ComboSliderTest : public ComboWindow, public testing::Test {
protected:
    ComboSliderTest() : ComboWindow(Document(), &ComboSkin::RegisterChoiceClasses) {}

    static std::string Document() {
        std::string document = ComboSkin::ChoiceDocument(ComboSkin::ComboSlider("level", 20, 20, 157) +
                                                         ComboSkin::Combo("other", 20, 200));
        // If the closing tags were not in the document, find would give npos and insert would
        // throw std::out_of_range.
        document.insert(document.find("</Skin></Skins>"), ComboSkin::ComboSlider("bareSlider", 0, 0, 0));
        return document;
    }
    // A control of another class makes the cast throw std::bad_cast.
    LComboSlider& Slider(const char16_t* name) const {
        return dynamic_cast<LComboSlider&>(harness.Find(name));
    }
    // The swap empties the log, so each call returns just the entries since the last one.
    std::vector<std::string> Taken() {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    LComboSlider& level = Slider(u"level");
    // Must stay declared after level, which it is read from, and needs a box with a slider.
    LSlider& slider = *level.GetSlider();
    DeliveryLog log;
};

TEST_F(ComboSliderTest, StartsClosedWithTheSlidersRangeAndShowsItsValue) {
    EXPECT_FALSE(level.IsDroppedDown());
    EXPECT_EQ(level.NormalizedToValue(1), 127);
    EXPECT_EQ(Printable(level.GetText()), "0");
    ASSERT_EQ(level.ShowDropDown(true), S_OK);
    EXPECT_TRUE(level.IsDroppedDown());
    EXPECT_TRUE(slider.IsShowing(true));
    ASSERT_EQ(level.ShowDropDown(false), S_OK);
    EXPECT_FALSE(level.IsDroppedDown());
}

// The value shown is the scaled value rounded, halves away from zero.
TEST_F(ComboSliderTest, TheTextIsTheScaledValueRoundedToAWholeNumber) {
    struct Row {
        double scaled;
        const char* text;
    };
    // Each number is divided by 127 and scaled back for the text: 62.5 is set as about 0.492 and
    // shown as 63.
    for (const Row& row : {Row{63.7, "64"}, Row{62.5, "63"}, Row{0.5, "1"}, Row{0.49, "0"}, Row{127, "127"},
                           Row{126.5, "127"}}) {
        level.SetValue(row.scaled / 127);
        EXPECT_EQ(Printable(level.GetText()), row.text) << row.scaled;
    }
    // An owner's range wins over the slider's.
    ASSERT_EQ(level.SetValueRange(0, 1000, 0), S_OK);
    // The slider's own range would give 31.75 here, shown as 32.
    level.SetValue(0.25);
    EXPECT_EQ(Printable(level.GetText()), "250");
}

TEST_F(ComboSliderTest, SettingTheValueMovesTheThumbAndIsToldOnceByEach) {
    level.ShowDropDown(true);
    const RCPtr<LRecorder> boxWatch = ValueSkin::WatchValue(level, log);
    const RCPtr<LRecorder> sliderWatch = ValueSkin::WatchValue(slider, log);
    level.SetValue(0.5);
    EXPECT_EQ(slider.GetValue(), 0.5);
    EXPECT_EQ(slider.GetThumb()->GetRect().x, 64);
    EXPECT_EQ(Printable(level.GetText()), "64");
    std::vector<std::string> taken = Taken();
    // Sorting keeps the check free of the order in which box and slider are told.
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<std::string>{"NID_VALUE_CHANGE", "NID_VALUE_CHANGE"}));
    level.SetValue(0.5);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(ComboSliderTest, DraggingTheSliderSetsTheValueAndTheText) {
    harness.Press({40, 30});
    harness.Release({40, 30});
    ASSERT_TRUE(level.IsDroppedDown());
    const RCPtr<LRecorder> watch = ValueSkin::WatchValue(level, log);
    // Read after the press has opened the panel. Press and move use the same offset of (5, 8) into
    // the thumb, so the drag is exactly 100 pixels, each worth 1/127.
    const PointT<int32_t> thumb = slider.GetThumb()->GetPositionInRoot().GetRounded();
    harness.Press({thumb.x + 5, thumb.y + 8});
    harness.Move({thumb.x + 5 + 100, thumb.y + 8});
    EXPECT_NEAR(level.GetValue(), 100 / 127.0, 1e-9);
    EXPECT_EQ(Printable(level.GetText()), "100");
    harness.Release({thumb.x + 5 + 100, thumb.y + 8});
    EXPECT_TRUE(level.IsDroppedDown());
    EXPECT_EQ(Taken(), (std::vector<std::string>{"NID_VALUE_CHANGE"}));
}

TEST_F(ComboSliderTest, TheLooksFollowTheState) {
    ComboSkin::ExpectDropDownLooks(harness, level, {30, 30}, Box(u"other"));
}

TEST_F(ComboSliderTest, WithoutAPanelItInitializesShowsItsValueAndCannotOpen) {
    const RCPtr<LComboSlider> bare = ComboSkin::Uninitialized<LComboSlider>(harness, u"bareSlider");
    EXPECT_EQ(bare->Initialize(), S_OK);
    EXPECT_FALSE(bare->GetDropDownPanel());
    EXPECT_FALSE(bare->GetSlider());
    EXPECT_EQ(bare->SetValue(0.5), 0.5);
    // Without a slider the top is still 127: half of it is 63.5, shown as 64.
    EXPECT_EQ(Printable(bare->GetText()), "64");
    EXPECT_EQ(bare->ShowDropDown(true), E_FAIL);
    EXPECT_FALSE(bare->IsDroppedDown());
}

// Near the right edge of the window's top control (400 wide) the panel opens moved left to end there, never
// left of the control.
TEST(ComboSliderPlacementTest, NearTheRightEdgeThePanelOpensMovedLeftButNotPastTheLeftEdge) {
    struct Row {
        int x;
        int panelWidth;
        double left;
    };
    // The first panel fits, as 20 + 157 = 177. The second would end at 507 and moves to 400 - 157
    // = 243. For the third, 400 - 450 = -50 is held at 0.
    for (const Row& row : {Row{20, 157, 20}, Row{350, 157, 243}, Row{300, 450, 0}}) {
        SCOPED_TRACE(row.x);
        ComboWindow window(
            ComboSkin::ChoiceDocument(ComboSkin::ComboSlider("level", row.x, 20, row.panelWidth)),
            &ComboSkin::RegisterChoiceClasses);
        // The window as wide as its top control, as a program's window is (the bed narrows it to 200).
        window.harness.window->SetScreenRect({0, 0, 400, 300});
        auto& level = dynamic_cast<LComboSlider&>(window.harness.Find(u"level"));
        ASSERT_EQ(window.harness.Find(u"window").GetRect().width, 400);
        ASSERT_EQ(level.ShowDropDown(true), S_OK);
        EXPECT_EQ(level.GetDropDownPanel()->GetPositionInRoot().x, row.left);
        EXPECT_EQ(level.GetDropDownPanel()->GetPositionInRoot().y, 40);
        // Closed and opened again, it lands in the same place.
        level.ShowDropDown(false);
        // A shift that added up from one opening to the next would show here as another x.
        level.ShowDropDown(true);
        EXPECT_EQ(level.GetDropDownPanel()->GetPositionInRoot().x, row.left);
    }
}

} // namespace
} // namespace OV
