/*
 * Exercises sliders whose thumb runs along a straight track between two marker children, driven by
 * pointer, wheel, arrow keys and direct calls. The input goes through the window harness in slider
 * coordinates, and the tests then read the value, the thumb's place and the recorded
 * notifications. A value from 0 to 1 stands for 127 units; on the horizontal slider the track is
 * 127 long too, so one unit is one pixel there. Two sliders without a usable track, one with no
 * markers and one with both at the same point, cover the cases where no position can be worked
 * out.
 */
#include "Platform/Window/VirtualKeys.h"
#include "tests/OVFramework/Controls/ValueSkin.h"
#include "tests/Support/Golden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace OV {
namespace {

using ValueSkin::Strings;
using ValueSkin::ValueWindow;

// A key word carries the virtual key from bit 16 upward, with a flag added while the key goes
// down; the same word without the flag is the release. The shift binds tighter than the bitwise
// or, so no brackets are needed.
constexpr uint32_t kRightDown = KeyCode::kKeyDown | 0x27 << 16;
constexpr uint32_t kRightUp = 0x27 << 16;
constexpr uint32_t kLeftDown = KeyCode::kKeyDown | 0x25 << 16;

// The references are looked up anew for each test, after the window base class is built. A drag
// takes three steps in order: GrabThumb, one or more MoveTo, then ReleaseHere.
class SliderTest : public ValueWindow, public testing::Test {
protected:
    // Rounds the thumb's top left corner, as a value can place it between pixels: 0.25 on the
    // horizontal track is 31.75 and reads as 32.
    static PointT<int32_t> ThumbAt(const LSlider& slider) {
        const RectT<double>& rect = slider.GetThumb()->GetRect();
        return PointT<double>{rect.x, rect.y}.GetRounded();
    }
    // Presses the thumb at its own point, then moves the pointer to the slider's point.
    void GrabThumb(LSlider& slider, int32_t x, int32_t y) {
        // x and y count from the thumb's top left corner, not from the slider's. The drag keeps
        // this distance between pointer and thumb, so it has to be subtracted from later pointer
        // positions to get the thumb's.
        const PointT<int32_t> thumb = ThumbAt(slider);
        harness.Press(At(slider, thumb.x + x, thumb.y + y));
    }
    void MoveTo(LSlider& slider, int32_t x, int32_t y) { harness.Move(At(slider, x, y)); }
    void Click(LSlider& slider, int32_t x, int32_t y) {
        harness.Press(At(slider, x, y));
        harness.Release(At(slider, x, y));
    }
    // Releases at the present pointer position, so the release itself adds no movement to the
    // drag.
    void ReleaseHere() { harness.Release(harness.services.GetCursorPos()); }

    LSlider& vertical = Slider(u"vertical");
    LSlider& horizontal = Slider(u"horizontal");
    LSlider& diagonal = Slider(u"diagonal");
};

TEST_F(SliderTest, MakesItsThumbFromTheStartMarkerAndHidesTheMarkers) {
    for (LSlider* slider : {&vertical, &horizontal, &diagonal}) {
        const auto* thumb = dynamic_cast<const LButton*>(slider->GetThumb().Get());
        // Stops the test here if the thumb is missing or no button, since the lines below go
        // through the pointer.
        ASSERT_NE(thumb, nullptr);
        EXPECT_TRUE(thumb->IsShowing(true));
        EXPECT_TRUE(thumb->KeepsPressedLook());
        EXPECT_FALSE(thumb->IsNotFocusableFlagSet());
        EXPECT_EQ(thumb->GetRect().width, slider->FindChildByName(u"thumbStart")->GetRect().width);
        EXPECT_FALSE(slider->FindChildByName(u"thumbStart")->IsShowing(false));
        EXPECT_FALSE(slider->FindChildByName(u"thumbEnd")->IsShowing(false));
        EXPECT_EQ(slider->NormalizedToValue(1), 127);
        EXPECT_EQ(slider->GetDragThreshold(), 0);
        // The window's first focus goes to the first thumb.
        EXPECT_EQ(slider->GetActiveLookIndex(), slider == &vertical ? 1 : 0);
    }
    // Without markers there is nothing to make a thumb from, so the reference stays empty.
    EXPECT_FALSE(Slider(u"bare").GetThumb());
}

TEST_F(SliderTest, TheThumbStandsWhereTheValueLiesOnTheTrack) {
    // The expected point is the start marker plus the value times the way to the end marker. The
    // diagonal runs from (0, 100) to (100, 0), so 0.25 gives (25, 75); on the horizontal track 0.5
    // gives 63.5, which rounds to 64.
    struct Case {
        const char16_t* slider;
        double value;
        PointT<int32_t> thumb;
    };
    const Case cases[] = {
        {u"vertical", 0, {2, 100}},    {u"vertical", 0.5, {2, 50}},  {u"vertical", 1, {2, 0}},
        {u"horizontal", 0.5, {64, 2}}, {u"horizontal", 1, {127, 2}}, {u"diagonal", 0, {0, 100}},
        {u"diagonal", 0.25, {25, 75}}, {u"diagonal", 1, {100, 0}},   {u"horizontal", 3 / 127.0, {3, 2}},
    };
    for (const Case& c : cases) {
        LSlider& slider = Slider(c.slider);
        slider.SetValue(c.value);
        EXPECT_EQ(ThumbAt(slider), c.thumb) << c.value;
    }
}

TEST_F(SliderTest, ThePointerProjectsOntoTheTrackAndStopsAtItsEnds) {
    // grab is where the thumb was taken hold of. It comes off the pointer's point first; the rest
    // is projected onto the track and held between its ends.
    struct Case {
        const char16_t* slider;
        PointT<int32_t> point;
        PointT<int32_t> grab;
        PointT<int32_t> projected;
    };
    // On the diagonal, (80, 40) is (80, -60) from the start. Along the direction (1, -1) that is
    // (80 + 60) / 2 = 70 steps, so the foot is (70, 30). The point (85, 45) grabbed at (5, 5)
    // comes to the same.
    const Case cases[] = {
        // Vertical and horizontal tracks keep the thumb on their line.
        {u"vertical", {30, 40}, {0, 0}, {2, 40}},
        {u"vertical", {2, 300}, {0, 0}, {2, 100}},
        {u"vertical", {2, -50}, {0, 0}, {2, 0}},
        {u"horizontal", {60, 80}, {0, 0}, {60, 2}},
        {u"horizontal", {-10, 5}, {0, 0}, {0, 2}},
        {u"horizontal", {500, 2}, {5, 5}, {127, 2}},
        // The diagonal takes the foot of the perpendicular.
        {u"diagonal", {0, 0}, {0, 0}, {50, 50}},
        {u"diagonal", {100, 100}, {0, 0}, {50, 50}},
        {u"diagonal", {80, 40}, {0, 0}, {70, 30}},
        {u"diagonal", {85, 45}, {5, 5}, {70, 30}},
        {u"diagonal", {200, -100}, {0, 0}, {100, 0}},
        {u"diagonal", {-50, 300}, {0, 0}, {0, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Slider(c.slider).ProjectToTrack(c.point, c.grab), c.projected)
            << c.point.x << "," << c.point.y;
}

TEST_F(SliderTest, DraggingTheThumbFollowsThePointerAndTellsTheCaptureAroundIt) {
    const RCPtr<LRecorder> watch = WatchValue(diagonal);
    GrabThumb(diagonal, 5, 5);
    // The pointer at (75, 35) less the grab of (5, 5) is (70, 30), which lies on the track, 70 of
    // its 100 steps from the start.
    MoveTo(diagonal, 75, 35);
    EXPECT_TRUE(diagonal.IsDragging());
    EXPECT_EQ(ThumbAt(diagonal), (PointT<int32_t>{70, 30}));
    EXPECT_DOUBLE_EQ(diagonal.GetValue(), 0.7);
    ReleaseHere();
    EXPECT_FALSE(diagonal.IsDragging());
    EXPECT_EQ(ThumbAt(diagonal), (PointT<int32_t>{70, 30}));
    // The capture opens before the first value and closes after the last. The release happens
    // where the pointer already is, so it brings no second value change.
    EXPECT_EQ(Taken(), (Strings{"NID_VALUE_CHANGE_CAPTURE(true)", "NID_VALUE_CHANGE",
                                "NID_VALUE_CHANGE_CAPTURE(false)"}));
}

TEST_F(SliderTest, AnOwnersValueDuringADragWaitsForItsEnd) {
    GrabThumb(horizontal, 5, 8);
    MoveTo(horizontal, 45, 10);
    const double dragged = horizontal.GetValue();
    EXPECT_DOUBLE_EQ(dragged, 40 / 127.0);
    // While the drag lasts, SetValue answers with the dragged value and leaves both value and
    // thumb alone. The 0.25 is kept and takes effect at the release.
    EXPECT_EQ(horizontal.SetValue(0.25), dragged);
    EXPECT_EQ(horizontal.GetValue(), dragged);
    EXPECT_EQ(ThumbAt(horizontal), (PointT<int32_t>{40, 2}));
    ReleaseHere();
    EXPECT_EQ(horizontal.GetValue(), 0.25);
    EXPECT_EQ(ThumbAt(horizontal), (PointT<int32_t>{32, 2}));
}

TEST_F(SliderTest, AClickFarFromTheThumbStepsTowardItAndNearItLandsUnderThePointer) {
    // A step of 0.1 is 12.7 pixels. From 0.1 a click at 30 aims for 25, only 12.3 away from 12.7,
    // so the thumb lands there; from 0 a click at 100 aims for 95, far more than a step, so the
    // value moves just to 0.1.
    struct Case {
        double value;
        int32_t x;
        double expected;
    };
    // The thumb is 10 wide: a click at x puts its left edge at x - 5; one step is 0.1.
    const Case cases[] = {
        {0, 100, 0.1}, {0.1, 30, 25 / 127.0}, {0.5, 5, 0.4}, {0.5, 60, 55 / 127.0}, {1, 0, 0.9},
    };
    for (const Case& c : cases) {
        horizontal.SetValue(c.value);
        Click(horizontal, c.x, 10);
        EXPECT_DOUBLE_EQ(horizontal.GetValue(), c.expected) << c.value << " at " << c.x;
    }
}

TEST_F(SliderTest, AClickOnTheThumbPutsItUnderThePointerAsAClickBesideItDoes) {
    struct Case {
        int32_t x;
        int32_t thumb;
    };
    // The thumb stands from x 40 to 50: a click puts its left edge at x - 5, on the thumb as beside it.
    const Case cases[] = {{47, 42}, {41, 36}, {45, 40}, {53, 48}};
    for (const Case& c : cases) {
        // Every case starts with the thumb at 40 again, since the click before has moved it.
        horizontal.SetValue(40 / 127.0);
        Click(horizontal, c.x, 10);
        EXPECT_DOUBLE_EQ(horizontal.GetValue(), c.thumb / 127.0) << c.x;
        EXPECT_EQ(ThumbAt(horizontal), (PointT<int32_t>{c.thumb, 2})) << c.x;
    }
}

TEST_F(SliderTest, TheClickThatEndsADragAndEntersClickLeaveTheThumbWhereItIs) {
    // Grabbed 3 left of its middle, the thumb follows the pointer and is under it at the release.
    GrabThumb(horizontal, 2, 5);
    MoveTo(horizontal, 30, 7);
    MoveTo(horizontal, 31, 7);
    ASSERT_EQ(ThumbAt(horizontal), (PointT<int32_t>{29, 2}));
    ReleaseHere();
    // The pointer is at 31 here. Had the click that ends the drag been taken as a click on the
    // track, the thumb would have gone to 31 - 5 = 26.
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 29 / 127.0) << "where the drag put it";
    // Enter clicks the focused thumb. Time runs on for 300 before the value is read, so an effect
    // that comes late is seen too.
    const auto enter = [&] {
        harness.Key(KeyCode::Pressed(Platform::Window::VK_RETURN));
        harness.IdleFor(300, 50);
    };
    enter();
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 29 / 127.0) << "Enter on the focused thumb";
    // The pointer's own click on the thumb, 3 right of its middle, does reach the slider: the thumb lands
    // under the pointer. Enter's click after it leaves the thumb there.
    Click(horizontal, 37, 10);
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 32 / 127.0) << "the pointer's click on the thumb";
    enter();
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 32 / 127.0) << "Enter after the pointer's click";
}

// The press alone changes nothing. The first step comes between 299 and 301, the second between
// 398 and 402, so the pause is about 300 and the interval about 100. The click at 120 aims for
// 115, far enough off for each move to be a full step.
TEST_F(SliderTest, AHeldPressOnTheTrackStepsAfterAPauseThenRegularlyUntilReleased) {
    harness.Press(At(horizontal, 120, 10));
    EXPECT_TRUE(horizontal.IsTrackRepeating());
    harness.Idle(299);
    EXPECT_EQ(horizontal.GetValue(), 0);
    harness.Idle(2);
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 0.1);
    harness.Idle(97);
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 0.1);
    harness.Idle(4);
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 0.2);
    // The release clicks once more, and the repeat ends.
    ReleaseHere();
    EXPECT_FALSE(horizontal.IsTrackRepeating());
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 0.3);
    // Ten more intervals pass without a step, which shows that the release stopped the repeat for
    // good.
    harness.IdleFor(1000, 50);
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 0.3);
}

TEST_F(SliderTest, HeldArrowKeysTellTheirDownAndUpOnceAndStepByOneUnit) {
    // The thumb takes the focus, and the arrow keys pressed there move the slider around it.
    horizontal.GetThumb()->SetFocus(true);
    const RCPtr<LRecorder> watch = WatchValue(horizontal);
    for (int repeat = 0; repeat < 3; ++repeat)
        harness.Key(kRightDown);
    harness.Key(kRightUp);
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 3 / 127.0);
    EXPECT_EQ(ThumbAt(horizontal), (PointT<int32_t>{3, 2}));
    // Three downs without an up between them count as one held key: its start is told once, each
    // repeat brings its own value change, and the end is told at the release.
    EXPECT_EQ(Taken(), (Strings{"NID_VALUE_CHANGE_KEY_DOWN(key)", "NID_VALUE_CHANGE", "NID_VALUE_CHANGE",
                                "NID_VALUE_CHANGE", "NID_VALUE_CHANGE_KEY_UP(key)"}));
    // With a modifier the arrow is not the slider's.
    harness.Key(kLeftDown | KeyCode::kShift);
    EXPECT_DOUBLE_EQ(horizontal.GetValue(), 3 / 127.0);
    EXPECT_EQ(Taken(), Strings{});
}

TEST_F(SliderTest, TheFocusLeavingWhileAKeyIsDownEndsTheKeyWithoutData) {
    horizontal.GetThumb()->SetFocus(true);
    const RCPtr<LRecorder> watch = WatchValue(horizontal);
    // The value is 0 already, so the left key opens the key phase without a value change. The
    // focus moving away closes it, and as no key was released the closing notification carries no
    // key.
    harness.Key(kLeftDown);
    vertical.GetThumb()->SetFocus(true);
    EXPECT_EQ(Taken(), (Strings{"NID_VALUE_CHANGE_KEY_DOWN(key)", "NID_VALUE_CHANGE_KEY_UP()"}));
}

TEST_F(SliderTest, AtTheTopARightKeyLeavesTheValue) {
    // The value is set before the recorder is attached, so the list further down holds only what
    // the key causes.
    horizontal.SetValue(1);
    horizontal.GetThumb()->SetFocus(true);
    const RCPtr<LRecorder> watch = WatchValue(horizontal);
    harness.Key(kRightDown);
    EXPECT_EQ(horizontal.NormalizedToValue(horizontal.GetValue()), 127);
    // The key's start is still told at the upper end, but with the value held at 127 units no
    // value change follows.
    EXPECT_EQ(Taken(), Strings{"NID_VALUE_CHANGE_KEY_DOWN(key)"});
}

TEST_F(SliderTest, OneWheelStepIsOneUnitEitherWay) {
    struct Case {
        int32_t code;
        double expected;
    };
    // The cases build on one another, as the value is not reset: 1, 2, 1, 2, 1 units. Codes 1 and
    // 3 add a unit, codes 0 and 2 take one away.
    const Case cases[] = {{1, 1 / 127.0}, {1, 2 / 127.0}, {0, 1 / 127.0}, {3, 2 / 127.0}, {2, 1 / 127.0}};
    for (const Case& c : cases) {
        harness.Wheel(At(horizontal, 100, 10), c.code);
        EXPECT_DOUBLE_EQ(horizontal.GetValue(), c.expected) << c.code;
    }
    EXPECT_EQ(ThumbAt(horizontal), (PointT<int32_t>{1, 2}));
}

TEST_F(SliderTest, WithoutMarkersValueKeysAndWheelStillWork) {
    LSlider& bare = Slider(u"bare");
    harness.Wheel(At(bare, 10, 10), 1);
    EXPECT_DOUBLE_EQ(bare.GetValue(), 1 / 127.0);
    // With no thumb to hold it, the focus goes to the slider itself.
    bare.SetFocus(true);
    ASSERT_TRUE(bare.HasFocus());
    harness.Key(kRightDown);
    EXPECT_DOUBLE_EQ(bare.GetValue(), 2 / 127.0);
    Click(bare, 40, 10);
    // A click needs a track to turn its position into a value; there is none here, so the value
    // stays.
    EXPECT_DOUBLE_EQ(bare.GetValue(), 2 / 127.0);
    EXPECT_EQ(bare.SetValue(0.5), 0.5);
}

TEST_F(SliderTest, CoincidingMarkersLeaveTheValueAsItIs) {
    // Both markers stand at one point, so the track has length 0 and no direction to project onto;
    // a division by that length would spoil the value. Drag and click must leave 0.5 and the thumb
    // untouched.
    LSlider& same = Slider(u"same");
    same.SetValue(0.5);
    EXPECT_EQ(ThumbAt(same), (PointT<int32_t>{5, 5}));
    GrabThumb(same, 2, 2);
    MoveTo(same, 40, 15);
    ReleaseHere();
    Click(same, 45, 10);
    EXPECT_EQ(same.GetValue(), 0.5);
    EXPECT_EQ(ThumbAt(same), (PointT<int32_t>{5, 5}));
}

// Look 0 is the plain state, 1 has the focus on the thumb inside, 2 is disabled. Moving the focus
// to another slider's thumb brings the first one back to 0.
TEST_F(SliderTest, TheLookShowsTheFocusInsideAndTheDisabledState) {
    horizontal.GetThumb()->SetFocus(true);
    EXPECT_EQ(horizontal.GetActiveLookIndex(), 1);
    horizontal.SetEnabled(false);
    EXPECT_EQ(horizontal.GetActiveLookIndex(), 2);
    horizontal.SetEnabled(true);
    vertical.GetThumb()->SetFocus(true);
    EXPECT_EQ(horizontal.GetActiveLookIndex(), 0);
    EXPECT_EQ(vertical.GetActiveLookIndex(), 1);
}

TEST_F(SliderTest, ANewSkinKeepsTheThumbAndRefusesOtherChildrenWithoutDescription) {
    horizontal.SetValue(0.5);
    // Holds the thumb from before the new skin, so that the comparison below tells the same object
    // from a new one of the same name.
    const RCPtr<LControl> thumb = horizontal.GetThumb();
    ASSERT_EQ(harness.factory->ApplySkinToControl(RCPtr<LControl>(&harness.Find(u"window"))), S_OK);
    EXPECT_EQ(horizontal.FindChildByName(u"thumb"), thumb);
    EXPECT_TRUE(thumb->IsShowing(true));
    EXPECT_EQ(ThumbAt(horizontal), (PointT<int32_t>{64, 2}));
    const RCPtr<LControl> stray(new TestControl(RCPtr<LControl>(), u"stray"));
    EXPECT_EQ(horizontal.AttachChild(stray, RCPtr<LControlDescriptor>()), E_FAIL);
}

TEST_F(SliderTest, SlidersAndKnobsLookAsTheirValuesSay) {
    // Start, middle and end are spread over the three sliders and again over the three knobs, so a
    // single picture of the window shows each kind at all three values.
    horizontal.SetValue(0);
    vertical.SetValue(0.5);
    diagonal.SetValue(1);
    Knob(u"knob").SetValue(0);
    Knob(u"knob2").SetValue(0.5);
    Knob(u"knob3").SetValue(1);
    harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(harness.Find(u"window")), "value_controls"));
}

} // namespace
} // namespace OV
