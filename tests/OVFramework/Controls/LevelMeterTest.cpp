#include "tests/OVFramework/Controls/PanelsSkin.h"
#include "tests/Support/Golden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace OV {
namespace {

using PanelsSkin::PanelsWindow;
using TestSupport::ControlHarness;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

class LevelMeterTest : public PanelsWindow, public testing::Test {
protected:
    LControl& Part(LLevelMeter& meter, const char16_t* name) const {
        return *ControlHarness::Find(meter, name);
    }
    // The overlay's length along the meter, 0 while hidden.
    double Bar(LLevelMeter& meter) const {
        const LControl& overlay = Part(meter, u"activeOverlay");
        if (!overlay.IsShowing(false))
            return 0;
        return meter.IsVertical() ? overlay.GetRect().height : overlay.GetRect().width;
    }
    // The marker's place along the meter, -1 while hidden.
    double Peak(LLevelMeter& meter) const {
        const LControl& marker = Part(meter, u"peakLo");
        if (!marker.IsShowing(false))
            return -1;
        return meter.IsVertical() ? marker.GetRect().y : marker.GetRect().x;
    }

    LLevelMeter& wide = Get<LLevelMeter>(u"wide");
    LLevelMeter& tall = Get<LLevelMeter>(u"tall");
    LLevelMeter& bare = Get<LLevelMeter>(u"bare");
};

TEST_F(LevelMeterTest, TheBarFollowsTheLevelWithinTheMeter) {
    EXPECT_FALSE(wide.IsVertical());
    EXPECT_TRUE(tall.IsVertical());
    struct Case {
        double level;
        double value;
        double wideBar;
        double tallCover;
    };
    // Level 0 hides the wide meter's bar, level 1 the tall meter's cover. Beyond 0..1, or no number (a
    // logarithm of silence), the level counts as its limit or as 0.
    const Case cases[] = {
        {0, 0, 0, 120},          {0.5, 0.5, 80, 60},     {1, 1, 160, 0},    {0.25, 0.25, 40, 90},
        {-0.5, 0, 0, 120},       {1.5, 1, 160, 0},       {kNaN, 0, 0, 120}, {kInfinity, 1, 160, 0},
        {-kInfinity, 0, 0, 120}, {0.003, 0.003, 0, 120},
    };
    for (const Case& test : cases) {
        const std::string name = std::to_string(test.level);
        EXPECT_EQ(wide.SetLevel(test.level, 0, 0), S_OK) << name;
        EXPECT_EQ(tall.SetLevel(test.level, 0, 0), S_OK) << name;
        EXPECT_EQ(wide.GetValue(), test.value) << name;
        EXPECT_EQ(Bar(wide), test.wideBar) << name;
        EXPECT_EQ(Bar(tall), test.tallCover) << name;
    }
}

TEST_F(LevelMeterTest, ThePeakMarkerTravelsFromItsRestPlace) {
    struct Case {
        double peak;
        double widePeak;
        double tallPeak;
    };
    // The wide marker rests at 4 and reaches 150 at peak 1; the tall one rests at 116 and reaches 2.
    const Case cases[] = {
        {0, -1, -1}, {0.5, 77, 59}, {1, 150, 2},    {0.001, -1, -1},
        {2, 150, 2}, {-1, -1, -1},  {kNaN, -1, -1}, {kInfinity, 150, 2},
    };
    for (const Case& test : cases) {
        const std::string name = std::to_string(test.peak);
        wide.SetLevelAndPeak(0.5, test.peak);
        tall.SetLevelAndPeak(0.5, test.peak);
        EXPECT_EQ(Peak(wide), test.widePeak) << name;
        EXPECT_EQ(Peak(tall), test.tallPeak) << name;
    }
    // A value set from outside moves the bar and puts the marker at rest.
    wide.SetLevelAndPeak(0.5, 1);
    wide.SetValue(0.75);
    EXPECT_EQ(Bar(wide), 120);
    EXPECT_EQ(Peak(wide), -1);
    // Without "peakHi" there is no marker at all.
    EXPECT_FALSE(bare.GetPeakMarker());
    EXPECT_EQ(bare.SetLevelAndPeak(0.5, 0.5), S_OK);
    EXPECT_EQ(Peak(bare), -1);
    EXPECT_EQ(Bar(bare), 50);
}

TEST_F(LevelMeterTest, WithoutLatchingTheLightShowsOnlyAChangedClipCount) {
    const std::pair<int32_t, bool> reports[] = {{0, false}, {1, true}, {1, false},
                                                {3, true},  {2, true}, {2, false}};
    for (const auto& [count, lit] : reports) {
        wide.SetLevel(0.5, 0, count);
        EXPECT_EQ(wide.IsClipLit(), lit) << count;
        EXPECT_EQ(wide.GetClipCount(), count);
    }
}

TEST_F(LevelMeterTest, LatchedTheLightStaysOnUntilItIsClicked) {
    harness.Listen(wide, {u"NID_CLIPLIGHT_UNLATCHED"});
    EXPECT_EQ(wide.SetClipLatch(true), S_OK);
    EXPECT_TRUE(wide.IsLatching());
    wide.SetLevel(0.5, 0, 1);
    wide.SetLevel(0.5, 0, 1);
    wide.SetLevelAndPeak(0.2, 0);
    EXPECT_TRUE(wide.IsClipLit());
    const PointT<int32_t> light{372, 138};
    harness.Press(light);
    harness.Release(light);
    EXPECT_FALSE(wide.IsClipLit());
    EXPECT_EQ(harness.TakeNotifications(), std::vector<std::string>{"wide:NID_CLIPLIGHT_UNLATCHED"});
    // A click on the dark light does nothing.
    harness.Press(light);
    harness.Release(light);
    EXPECT_TRUE(harness.TakeNotifications().empty());

    // A change of the mode puts the light out; unlatched, a click sends nothing.
    wide.SetLevel(0.5, 0, 2);
    EXPECT_EQ(wide.SetClipLatch(true), S_OK);
    EXPECT_FALSE(wide.IsClipLit());
    wide.SetLevel(0.5, 0, 3);
    EXPECT_EQ(wide.SetClipLatch(false), S_OK);
    EXPECT_FALSE(wide.IsClipLit());
    wide.SetLevel(0.5, 0, 4);
    harness.Press(light);
    harness.Release(light);
    EXPECT_TRUE(harness.TakeNotifications().empty());
    EXPECT_TRUE(wide.IsClipLit());

    // Without a clip button there is no light to latch.
    EXPECT_EQ(bare.SetClipLatch(true), E_FAIL);
    EXPECT_FALSE(bare.IsLatching());
    EXPECT_FALSE(bare.IsClipLit());
}

TEST_F(LevelMeterTest, PictureOfBarsMetersAndALitLight) {
    // The wide meter's light lit, the tall one's dark.
    wide.SetLevel(0.6, 0.8, 1);
    tall.SetLevel(0.7, 0.9, 0);
    bare.SetLevelAndPeak(0.3, 0.5);
    harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.Picture(), "panels_splitters_meters"));
}

} // namespace
} // namespace OV
