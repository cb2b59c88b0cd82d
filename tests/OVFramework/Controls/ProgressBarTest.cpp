/*
 * Drives a real progress bar through a control harness and checks what the user would see: the
 * overlay's width, the percentage, the remaining time, and reference pictures. Most tests share a
 * fixture that loads the program's skin, registers the control classes, shows the main control and
 * then looks up the bar and its parts. Values go in as shares from 0 to 1. Estimates depend on the
 * harness's clock, which moves only when a test advances it, so the expected times are exact. The
 * last test builds a small skin of its own to show how the bar copes with absent or unsuitable
 * parts.
 */
#include "OVFramework/Controls/ProgressBar.h"

#include "fuzz/TestControl.h"
#include "tests/Support/ControlHarness.h"
#include "tests/Support/Golden.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace OV {
namespace {

using TestSupport::ControlHarness;

const TestSupport::GoldenTolerance kTextTolerance{8, 0.005};

// The text is copied into the returned string before the temporary UTF-8 string is destroyed at
// the end of the statement.
std::string Text(const LControl& control) {
    return control.GetText().ToUTF8().GetBuffer();
}

// The updater's window from the program's skin and strings, its 360-pixel bar showing.
struct ProgramWindow {
    ProgramWindow() {
        EXPECT_EQ(harness.LoadDocuments(u"::"), S_OK);
        // These classes get a plain test control because only the panel, the labels and the bar
        // need their real behaviour here. All registrations come before Show, which needs them to
        // create the controls.
        for (const char16_t* name :
             {u"FirmwareUpdater.MainControl", u"Framework.Button", u"Framework.MainMenu",
              u"Framework.ComboMenu", u"Framework.PopupMenu", u"Framework.MenuItem", u"Framework.ScrollBar",
              u"Framework.ScrollChannel"})
            harness.Register(name, &TestControl::Create);
        harness.Register(u"Framework.Panel", &LPanel::Create);
        harness.Register(u"Framework.Label", &LLabel::Create);
        harness.Register(u"Framework.ProgressBar", &LProgressBar::Create);
        ControlHarness::SelectFirstLooks(harness.Show(u"mainControl"));
        harness.Find(u"progressBar").SetVisible(true);
    }

    ControlHarness harness{{}, ControlHarness::kGDIPainting};
};

// ProgramWindow is a base rather than a member so that its constructor has shown the window before
// the references below are looked up. The cast throws if the skin's control is not a progress bar.
class ProgressBarTest : public ProgramWindow, public testing::Test {
protected:
    LProgressBar& bar = dynamic_cast<LProgressBar&>(harness.Find(u"progressBar"));
    LControl& overlay = harness.Find(u"activeOverlay");
    LControl& percent = harness.Find(u"percentCompleteLabel");
    LControl& timeRemaining = harness.Find(u"timeRemainingLabel");
};

TEST_F(ProgressBarTest, StartsAtZeroOfAHundredWithTheOverlayAndTheTimeHiddenAndNoFocus) {
    EXPECT_EQ(bar.GetValue(), 0);
    EXPECT_EQ(bar.NormalizedToValue(1), 100);
    EXPECT_FALSE(overlay.IsShowing(false));
    EXPECT_FALSE(timeRemaining.IsShowing(false));
    EXPECT_EQ(Text(percent), "0");
    EXPECT_TRUE(bar.IsNotFocusableFlagSet());
    EXPECT_FALSE(bar.IsEstimating());
}

TEST_F(ProgressBarTest, TheOverlayIsAsWideAsTheShareDoneAndThePercentRoundsHalvesUp) {
    struct Case {
        double value;
        bool shown;
        double width;
        const char* percent;
    };
    // The order of the rows matters, because a hidden overlay keeps its last width. At 0.004 the
    // width is 1.44 pixels, rounded to 1; at 0.001 it is 0.36, which rounds to nothing, so the
    // overlay hides and still measures 1. Likewise the final 0 keeps the 360 of the row before.
    // For the percentage, 12.5 becomes 13 and 99.5 becomes 100.
    const Case cases[] = {
        {0.004, true, 1, "0"},     {0.001, false, 1, "0"},  {0.125, true, 45, "13"}, {0.5, true, 180, "50"},
        {0.995, true, 358, "100"}, {1.0, true, 360, "100"}, {0.0, false, 360, "0"},
    };
    for (const Case& test : cases) {
        bar.SetValue(test.value);
        EXPECT_EQ(overlay.IsShowing(false), test.shown) << test.value;
        EXPECT_EQ(overlay.GetRect().width, test.width) << test.value;
        EXPECT_EQ(overlay.GetPositionInRoot().x - bar.GetPositionInRoot().x, 2) << "the skin's place stays";
        EXPECT_EQ(Text(percent), test.percent) << test.value;
    }
}

TEST_F(ProgressBarTest, TheTimeRemainingInHoursMinutesAndSeconds) {
    struct Case {
        int32_t seconds;
        const char* text;
    };
    // Leading units that are zero are left out, but those after the first one shown stay, as in
    // 3600. The largest int is 596523 hours, or 2147482800 seconds, plus 847 seconds, which is 14
    // minutes 7 seconds.
    const Case cases[] = {
        {0, "0 Seconds Remaining"},
        {1, "1 Second Remaining"},
        {61, "1 Minute 1 Second Remaining"},
        {75, "1 Minute 15 Seconds Remaining"},
        {120, "2 Minutes 0 Seconds Remaining"},
        {3600, "1 Hour 0 Minutes 0 Seconds Remaining"},
        {3661, "1 Hour 1 Minute 1 Second Remaining"},
        {7322, "2 Hours 2 Minutes 2 Seconds Remaining"},
        {INT32_MAX, "596523 Hours 14 Minutes 7 Seconds Remaining"},
    };
    for (const Case& test : cases) {
        bar.SetTimeRemaining(test.seconds);
        EXPECT_TRUE(timeRemaining.IsShowing(false));
        EXPECT_EQ(Text(timeRemaining), test.text) << test.seconds;
    }
}

TEST_F(ProgressBarTest, AnUnknownTimeChangesNothing) {
    bar.SetTimeRemaining(-1);
    EXPECT_FALSE(timeRemaining.IsShowing(false));
    EXPECT_EQ(Text(timeRemaining), "");
    bar.SetTimeRemaining(75);
    // A negative time after a valid one neither hides the label nor clears its text.
    bar.SetTimeRemaining(INT32_MIN);
    EXPECT_TRUE(timeRemaining.IsShowing(false));
    EXPECT_EQ(Text(timeRemaining), "1 Minute 15 Seconds Remaining");
}

TEST_F(ProgressBarTest, EstimatesFromTheAverageRateSinceItStartedAndStopsWhenDone) {
    // Set before estimating starts, so the rate counts from 0.5 and not from 0.
    bar.SetValue(0.5);
    bar.SetEstimating(true);
    EXPECT_TRUE(bar.IsEstimating());
    harness.application.AdvanceClock(10000);
    // A quarter done in 10 seconds leaves another quarter, hence 10 seconds.
    bar.SetValue(0.75);
    EXPECT_EQ(Text(timeRemaining), "10 Seconds Remaining");
    // Falling back is no progress.
    harness.application.AdvanceClock(5000);
    bar.SetValue(0.6);
    EXPECT_EQ(Text(timeRemaining), "10 Seconds Remaining");
    // Switching on again while on starts nothing new.
    bar.SetEstimating(true);
    harness.application.AdvanceClock(5000);
    bar.SetValue(1.0);
    EXPECT_EQ(Text(timeRemaining), "0 Seconds Remaining");
    EXPECT_FALSE(bar.IsEstimating());
    harness.application.AdvanceClock(5000);
    bar.SetValue(0.5);
    // An estimate still running would give a nonzero time here, as 0.4 gained since the start
    // leaves 0.1 to go.
    bar.SetValue(0.9);
    EXPECT_EQ(Text(timeRemaining), "0 Seconds Remaining");
}

TEST_F(ProgressBarTest, ATimeBeyondWhatAnIntHoldsShowsTheLargestOne) {
    bar.SetValue(0.5);
    bar.SetEstimating(true);
    harness.application.AdvanceClock(2000);
    // At 1e-12 in 2 seconds, the remaining half would take about 1e12 seconds, far above the int
    // limit of about 2.1e9.
    bar.SetValue(0.5 + 1e-12);
    EXPECT_EQ(Text(timeRemaining), "596523 Hours 14 Minutes 7 Seconds Remaining");
}

TEST_F(ProgressBarTest, NoTimePassedIsNoProgressToEstimateFrom) {
    bar.SetEstimating(true);
    // The value rises but the clock has not moved, so there is no rate to divide by and the label
    // stays hidden.
    bar.SetValue(0.5);
    EXPECT_FALSE(timeRemaining.IsShowing(false));
}

// The pictures of the bar, with its percentage and the time remaining.
TEST_F(ProgressBarTest, Pictures) {
    struct Case {
        double value;
        int32_t seconds;
        const char* golden;
    };
    // The row with -1 has to come first: an unknown time leaves the label as it was, so after
    // another row it would show that row's time.
    const Case cases[] = {
        {0, -1, "progress_bar_empty"},
        {0.004, 3661, "progress_bar_one_pixel"},
        {0.5, 75, "progress_bar_half"},
        {1.0, 0, "progress_bar_full"},
    };
    for (const Case& test : cases) {
        bar.SetValue(test.value);
        bar.SetTimeRemaining(test.seconds);
        harness.Paint();
        EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(bar), test.golden, kTextTolerance));
    }
}

// A bar without its parts, or with parts of other classes, and strings without the unit words.
constexpr char kBareSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <StringTable ID="Framework">
    <String ID="OTHER"><Locale LCID="9">other</Locale></String>
  </StringTable>
  <Skins>
    <Skin Name="bare">
      <SubControl Name="window" Class="Test.Window" XPositionToControl="Screen" YPositionToControl="Screen" XSizeToControl="Self" XSizeAbs="400" YSizeToControl="Self" YSizeAbs="311">
        <SubControl Name="bare" Class="Framework.ProgressBar" XSizeAbs="360" YSizeAbs="50"/>
        <SubControl Name="odd" Class="Framework.ProgressBar" YPositionAbs="60" XSizeAbs="360" YSizeAbs="50">
          <SubControl Name="percentCompleteLabel" Class="Test.Window" XSizeAbs="50" YSizeAbs="20"/>
          <SubControl Name="timeRemainingLabel" Class="Framework.Label" XSizeAbs="340" YSizeAbs="20"/>
        </SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>
)";

TEST(ProgressBarPartsTest, MissingPartsAreSkippedAndMissingWordsLeaveTheirSpaces) {
    ControlHarness harness(kBareSkin);
    harness.Register(u"Test.Window", &TestControl::Create);
    harness.Register(u"Framework.Label", &LLabel::Create);
    harness.Register(u"Framework.ProgressBar", &LProgressBar::Create);
    harness.Show(u"window");
    // The first bar has no parts at all; the second lacks the overlay and has a percentage part
    // that is not a label. Both must still take values and times.
    for (const char16_t* name : {u"bare", u"odd"}) {
        auto& bar = dynamic_cast<LProgressBar&>(harness.Find(name));
        bar.SetEstimating(true);
        harness.application.AdvanceClock(1000);
        EXPECT_EQ(bar.SetValue(0.5), 0.5);
        bar.SetTimeRemaining(61);
    }
    EXPECT_EQ(Text(harness.Find(u"percentCompleteLabel")), "");
    // The numbers and separators remain where the words are empty: 1, two spaces around the
    // missing minute word, 1, then two spaces around the missing second word.
    EXPECT_EQ(Text(harness.Find(u"timeRemainingLabel")), "1  1  ");
}

} // namespace
} // namespace OV
