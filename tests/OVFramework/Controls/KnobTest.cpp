#include "tests/OVFramework/Controls/ValueSkin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace OV {
namespace {

using TestSupport::ControlHarness;
using ValueSkin::Strings;
using ValueSkin::ValueWindow;

constexpr uint32_t kUpDown = KeyCode::kKeyDown | 0x26 << 16;
constexpr uint32_t kUpUp = 0x26 << 16;
constexpr uint32_t kDownDown = KeyCode::kKeyDown | 0x28 << 16;

class KnobTest : public ValueWindow, public testing::Test {
protected:
    // Presses the knob at its point and moves the pointer one pixel on, which starts the drag from the
    // press point.
    void BeginDrag(LKnob& target, int32_t x, int32_t y, int32_t modifiers = 0) {
        harness.Press(At(target, x, y), ControlHarness::kLeft, modifiers);
        harness.Move(At(target, x + 1, y), modifiers);
    }
    void MoveTo(LKnob& target, int32_t x, int32_t y, int32_t modifiers = 0) {
        harness.Move(At(target, x, y), modifiers);
    }
    void ReleaseHere() { harness.Release(harness.services.GetCursorPos()); }
    static double Units(const LKnob& target) { return target.NormalizedToValue(target.GetValue()); }
    static bool Overlaid(const LKnob& target) {
        for (int32_t frame = 0; frame < target.GetFrameCount(); ++frame) {
            if (!target.GetLook(frame)->GetClientPart())
                return false;
        }
        return true;
    }

    LKnob& knob = Knob(u"knob");
};

TEST_F(KnobTest, SettingsFramesAndRangesOutOfTheSkin) {
    struct Case {
        const char16_t* knob;
        int32_t frames;
        int32_t fullRange;
        bool radial;
        double start;
        double end;
        double multiplier;
    };
    const Case cases[] = {
        {u"knob", 32, 128, false, 0, 0, 0.25},
        {u"radial", 32, 128, true, 225, 135, 0.25},
        {u"fine", 32, 128, false, 0, 0, 0.1},
        // A full range of 1 is ignored; angles far out are reduced whole; "inf" and "nan" are no settings.
        {u"tiny", 32, 128, false, 0, 0, 0.25},
        {u"odd", 32, 128, true, 225, 135, 0.25},
        {u"broad", 32, 128, false, 0, 0, 128},
        // Without frames the linear drag runs over 128 pixels.
        {u"frameless", 0, 128, false, 0, 0, 0.25},
    };
    for (const Case& c : cases) {
        const LKnob& target = Knob(c.knob);
        EXPECT_EQ(target.GetFrameCount(), c.frames);
        EXPECT_EQ(target.GetFullRange(), c.fullRange);
        EXPECT_EQ(target.IsRadial(), c.radial);
        EXPECT_EQ(target.GetStartAngle(), c.start);
        EXPECT_EQ(target.GetEndAngle(), c.end);
        EXPECT_EQ(target.GetFineAdjustMultiplier(), c.multiplier);
        EXPECT_EQ(target.NormalizedToValue(1), 127);
    }
    EXPECT_EQ(knob.GetFocusOverlayIndex(), 33);
    EXPECT_EQ(knob.GetDisabledOverlayIndex(), 34);
    EXPECT_EQ(knob.GetCentre(), (PointT<int32_t>{20, 20}));
    EXPECT_EQ(Knob(u"frameless").GetActiveLookIndex(), -1);
}

TEST_F(KnobTest, TheValueShowsItsNearestFrame) {
    const std::pair<double, int32_t> cases[] = {{0, 0}, {1 / 62.0, 1}, {0.5, 16}, {0.25, 8}, {1, 31}};
    for (const auto& [value, frame] : cases) {
        knob.SetValue(value);
        EXPECT_EQ(knob.GetActiveLookIndex(), frame) << value;
    }
}

TEST_F(KnobTest, ALinearDragCountsRightAndUpOverTheFullRange) {
    struct Step {
        PointT<int32_t> to;
        double units;
    };
    // From the press at (20, 20): a pixel right, ten up, five left, three down; a diagonal step after a
    // move to the right counts along it; far right ends at the top of the range.
    const Step steps[] = {{{21, 20}, 1},  {{21, 10}, 11}, {{16, 10}, 6},   {{16, 13}, 3},
                          {{26, 13}, 13}, {{28, 18}, 15}, {{500, 18}, 127}};
    BeginDrag(knob, 20, 20);
    EXPECT_EQ(Units(knob), 1);
    for (const Step& step : steps) {
        MoveTo(knob, step.to.x, step.to.y);
        EXPECT_DOUBLE_EQ(Units(knob), step.units) << step.to.x << "," << step.to.y;
    }
    ReleaseHere();
}

TEST_F(KnobTest, CtrlMakesTheDragFinerByTheMultiplier) {
    LKnob& fine = Knob(u"fine");
    BeginDrag(fine, 5, 20, ControlHarness::kCtrl);
    for (int32_t x = 7; x <= 15; ++x)
        MoveTo(fine, x, 20, ControlHarness::kCtrl);
    EXPECT_DOUBLE_EQ(fine.GetValue(), 10 / 1279.0);
    ReleaseHere();
    fine.SetValue(0);
    BeginDrag(fine, 5, 20);
    for (int32_t x = 7; x <= 15; ++x)
        MoveTo(fine, x, 20);
    EXPECT_DOUBLE_EQ(fine.GetValue(), 10 / 127.0);
    ReleaseHere();
}

TEST_F(KnobTest, ARadialDragTakesTheAngleAroundTheCentre) {
    struct Case {
        const char16_t* knob;
        PointT<int32_t> press;
        PointT<int32_t> to;
        double value;
    };
    const Case cases[] = {
        // Straight up is the middle of the sweep from 225 to 135 degrees, right is 90 degrees.
        {u"radial", {19, 5}, {20, 5}, 0.5},
        {u"radial", {34, 20}, {35, 20}, 225 / 270.0},
        // Straight down is the middle of the dead zone: the end; just left of it is nearer the start.
        {u"radial", {19, 35}, {20, 35}, 1},
        {u"radial", {18, 35}, {19, 35}, 0},
        // Angles reduced whole give the same sweep.
        {u"odd", {19, 5}, {20, 5}, 0.5},
    };
    for (const Case& c : cases) {
        LKnob& target = Knob(c.knob);
        target.SetValue(0.3);
        harness.Press(At(target, c.press.x, c.press.y));
        MoveTo(target, c.to.x, c.to.y);
        EXPECT_DOUBLE_EQ(target.GetValue(), c.value) << c.to.x << "," << c.to.y;
        ReleaseHere();
    }
}

TEST_F(KnobTest, AnOwnersValueDuringADragWaitsForItsEndAndTheCaptureIsTold) {
    const RCPtr<LRecorder> watch = WatchValue(knob);
    BeginDrag(knob, 20, 20);
    EXPECT_EQ(knob.SetValue(0.25), 1 / 127.0);
    EXPECT_EQ(knob.GetValue(), 1 / 127.0);
    ReleaseHere();
    EXPECT_EQ(knob.GetValue(), 0.25);
    EXPECT_EQ(knob.GetActiveLookIndex(), 8);
    EXPECT_EQ(Taken(), (Strings{"NID_VALUE_CHANGE_CAPTURE(true)", "NID_VALUE_CHANGE", "NID_VALUE_CHANGE",
                                "NID_VALUE_CHANGE_CAPTURE(false)"}));
}

TEST_F(KnobTest, OneWheelStepIsOneUnitEitherWay) {
    const std::pair<int32_t, double> cases[] = {{1, 1}, {1, 2}, {0, 1}, {3, 2}, {2, 1}};
    for (const auto& [code, units] : cases) {
        harness.Wheel(At(knob, 20, 20), code);
        EXPECT_DOUBLE_EQ(Units(knob), units) << code;
    }
}

TEST_F(KnobTest, ArrowKeysStepAndTellTheirDownAndUp) {
    knob.SetFocus(true);
    const RCPtr<LRecorder> watch = WatchValue(knob);
    harness.Key(kUpDown);
    harness.Key(kUpDown);
    harness.Key(kUpUp);
    EXPECT_DOUBLE_EQ(Units(knob), 2);
    harness.Key(kDownDown);
    EXPECT_DOUBLE_EQ(Units(knob), 1);
    Knob(u"knob2").SetFocus(true);
    EXPECT_EQ(Taken(), (Strings{"NID_VALUE_CHANGE_KEY_DOWN(key)", "NID_VALUE_CHANGE", "NID_VALUE_CHANGE",
                                "NID_VALUE_CHANGE_KEY_UP(key)", "NID_VALUE_CHANGE_KEY_DOWN(key)",
                                "NID_VALUE_CHANGE", "NID_VALUE_CHANGE_KEY_UP()"}));
}

TEST_F(KnobTest, TheOverlaysComeAndGoWithTheFocusAndTheEnabledState) {
    LKnob& other = Knob(u"knob2");
    other.SetFocus(true);
    EXPECT_FALSE(Overlaid(knob));
    knob.SetFocus(true);
    EXPECT_TRUE(Overlaid(knob));
    other.SetFocus(true);
    EXPECT_FALSE(Overlaid(knob));
    knob.SetEnabled(false);
    EXPECT_TRUE(Overlaid(knob));
    knob.SetEnabled(true);
    EXPECT_FALSE(Overlaid(knob));
}

TEST_F(KnobTest, SettingsOutOfRangeNeverStopTheKnob) {
    // A full range of 1 would leave no step; a multiplier as large as the range none with Ctrl.
    LKnob& tiny = Knob(u"tiny");
    BeginDrag(tiny, 5, 20);
    EXPECT_DOUBLE_EQ(tiny.GetValue(), 1 / 127.0);
    ReleaseHere();
    LKnob& broad = Knob(u"broad");
    BeginDrag(broad, 5, 20, ControlHarness::kCtrl);
    EXPECT_EQ(broad.GetValue(), 1);
    ReleaseHere();
    // Without frames there is no frame to show; the value still changes.
    LKnob& frameless = Knob(u"frameless");
    frameless.SetValue(0.5);
    EXPECT_EQ(frameless.GetValue(), 0.5);
    EXPECT_EQ(frameless.GetActiveLookIndex(), -1);
}

} // namespace
} // namespace OV
