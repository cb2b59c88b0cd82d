/*
 * Takes tool tips through their life with a simulated pointer and clock: waiting, shown, hidden,
 * then let go by their owner. The skin is built as a string, with tiles at known places, so the
 * expected positions can be worked out by hand. Tests move the pointer, let time pass with an idle
 * pass, and look at the tip as the owner's child named "toolTip". The time the last visible tip
 * went outlives a single test, so the order of moves and clock steps matters throughout.
 */
#include "OVFramework/Controls/ToolTip.h"

#include "fuzz/TestControl.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"
#include "tests/Support/ControlHarness.h"
#include "tests/Support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace OV {
namespace {

// The table's ID joins the owner's class and name, as in "Test.Plain|left", which ties the text to
// that tile. The text goes into the XML as it is, so it must already be valid there.
std::string Tip(const std::string& control, const std::string& text) {
    return "<StringTable ID=\"Test.Plain|" + control + "\"><String ID=\"TOOLTIP\"><Locale LCID=\"9\">" +
           text + "</Locale></String></StringTable>";
}

// Thirty short lines, taller than the window.
std::string TallText() {
    // The line breaks are written as character references, which the XML parser turns into line
    // feeds.
    std::string text = "Line 1";
    for (int line = 2; line <= 30; ++line)
        text += "&#10;Line " + std::to_string(line);
    return text;
}

// A 400 x 311 window of tiles: "left" and "right" side by side with tips, "bare" without one, "wide" and
// "tall" with texts too long for the window, "scrolled" (its content scrolled by the tests) and "corner"
// in the bottom right corner. The skin's "toolTip", pale yellow under dark text, grows with its text from
// 22 pixels high, above all else.
std::string Document() {
    using ScrollSkin::Tile;
    // "left" ends at x 110 where "right" begins, and "corner" reaches x 400 and y 311, the
    // window's own edges. The tool tip stands beside the window in the skin, not inside it: an
    // owner gets one as its child when the pointer comes to it.
    std::string document = ScrollSkin::Skin(
        "<SubControl Name=\"window\" Class=\"Test.Plain\" XPositionToControl=\"Screen\" "
        "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"window\" "
        "LookList=\"Page\"/>" +
            Tile("left", 10, 10, 100, 30, "Track") + Tile("right", 110, 10, 100, 30, "Corner") +
            Tile("bare", 10, 50, 100, 30, "Track") + Tile("wide", 10, 90, 100, 30, "Track") +
            Tile("tall", 10, 130, 100, 30, "Track") + Tile("scrolled", 10, 170, 100, 30, "Track") +
            Tile("corner", 300, 200, 100, 111, "Track") +
            "</SubControl><SubControl Name=\"toolTip\" Class=\"Framework.ToolTip\" Z_Order=\"9999\" "
            "ClipToParent=\"False\" XSizeAbs=\"0\" YSizeAbs=\"22\" TextOverflowXType=\"Expand\" "
            "TextOverflowYType=\"Expand\"><Skin Name=\"toolTip\" LookList=\"Tip\"/></SubControl>",
        Tip("left", "Left tip") + Tip("right", "Right tip") +
            Tip("wide", "A tool tip text that is far too long to stand on one line in a window only four "
                        "hundred pixels wide") +
            Tip("tall", TallText()) + Tip("scrolled", "Scrolled tip") + Tip("corner", "Corner tip"));
    // What the scroll skin lacks for the tip, each piece paired with the closing tag of the
    // section it belongs to. The text area is the tip less 5 pixels at the left and right and 4 at
    // the top and bottom, so a tip 22 high leaves 14 for its line.
    const std::pair<const char*, std::string> tipLook[] = {
        {"</Colorizers>",
         ScrollSkin::Colour("Tip", "0xFFFFF6D0") + ScrollSkin::Colour("TipText", "0xFF1E2329")},
        {"</Parts>", ScrollSkin::Fill("Tip") + ScrollSkin::Fill("TipText")},
        {"</Looks>",
         "<Look Name=\"Tip\"><ClientPart Name=\"Tip\" OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" "
         "OffsetBottom=\"0\"/><TextProperties TextLeftRel=\"0\" TextLeftAbs=\"5\" TextRightRel=\"1\" "
         "TextRightAbs=\"-5\" TextTopRel=\"0\" TextTopAbs=\"4\" TextBottomRel=\"1\" TextBottomAbs=\"-4\" "
         "TextHAlign=\"0\" TextVAlign=\"1\" TextForegroundPart=\"TipText\"/></Look>"},
        {"</LookLists>", "<LookList Name=\"Tip\" NumLooks=\"1\"><Look Name=\"Tip\" Index=\"0\"/></LookList>"},
    };
    // Inserting before the closing tag makes the text the last entry of its section. The tag has
    // to be there: with find's npos as the position, insert throws.
    for (const auto& [end, text] : tipLook)
        document.insert(document.find(end), text);
    return document;
}

class ToolTipTest : public testing::Test {
protected:
    ToolTipTest() {
        harness.Register(u"Test.Plain", &TestControl::Create);
        harness.Register(u"Framework.ToolTip", &LToolTip::Create);
        TestSupport::ControlHarness::SelectFirstLooks(harness.Show(u"window"));
        // Every test has a stretch of the clock of its own: the time a tool tip last went is shared by all.
        harness.application.ticks = s_clockBase += 1000000;
    }

    // The owner's tool tip; null when it has none.
    static LToolTip* TipOf(LControl& owner) {
        // The pointer cast lets a missing child through as null, where a cast to a reference would
        // throw.
        return dynamic_cast<LToolTip*>(owner.FindChildByName(u"toolTip").Get());
    }
    LToolTip* TipOf(const char16_t* owner) const { return TipOf(harness.Find(owner)); }
    bool Showing(const char16_t* owner) const {
        // False for an owner without a tip as well as for a tip that still waits; tests that need
        // to tell these apart ask for the state.
        const LToolTip* tip = TipOf(owner);
        return tip && tip->IsShowing(true);
    }
    // Needs an owner that has a tip, so tests assert Showing first.
    PointT<double> TipPlace(const char16_t* owner) const { return TipOf(owner)->GetPositionInRoot(); }

    // Rests on the owner until its tip shows.
    void ShowTipOf(const PointT<int32_t>& point) {
        // The move starts the wait, and 501 ms is the first time past it: after 500 the tip is
        // still hidden.
        harness.Move(point);
        harness.Idle(501);
    }

    TestSupport::ControlHarness harness{Document(), TestSupport::ControlHarness::kGDIPainting};
    // Static, so that it goes on from one test's fixture to the next: the first test starts at
    // 1,000,000, the second at 2,000,000, far beyond the 50 ms in which a tip that went still
    // counts.
    static inline uint32_t s_clockBase = 0;
};

TEST_F(ToolTipTest, ShowsHalfASecondAfterThePointerRestsBelowItAndGoesAfterFiveSeconds) {
    harness.Move({40, 15});
    // The tip exists as soon as the pointer is over its owner; it is only hidden while it waits.
    LToolTip* tip = TipOf(u"left");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetText(), u"Left tip");
    EXPECT_EQ(tip->GetShowState(), LToolTip::kWaiting);
    EXPECT_TRUE(tip->IsNotFocusableFlagSet());
    EXPECT_FALSE(tip->IsTransparentAt({1, 1}));
    harness.Idle(500);
    EXPECT_FALSE(Showing(u"left"));
    harness.Idle(1);
    ASSERT_TRUE(Showing(u"left"));
    EXPECT_EQ(tip->GetShowState(), LToolTip::kShown);
    // The pointer is at (40, 15), and the tip goes 20 pixels below it at the same x.
    EXPECT_EQ(TipPlace(u"left"), (PointT<double>{40, 35}));
    EXPECT_EQ(tip->GetRect().height, 22);

    // Counted from the pass that showed the tip: it is still there after exactly 5000 ms and goes
    // with the next one.
    harness.Idle(5000);
    EXPECT_TRUE(Showing(u"left"));
    harness.Idle(1);
    EXPECT_FALSE(Showing(u"left"));
    EXPECT_EQ(tip->GetShowState(), LToolTip::kHidden);
    // The owner lets it go at its next idle pass.
    harness.Idle();
    EXPECT_EQ(TipOf(u"left"), nullptr);
}

TEST_F(ToolTipTest, TheFirstTipWaitsEvenWhileTheClockIsNearItsStart) {
    // Ten ticks after zero is within 50 ms of it, so a "last tip went" time that merely started at
    // zero would make this tip show at once. After the idle pass the clock is still below 50.
    harness.application.ticks = 10;
    harness.Move({40, 15});
    harness.Idle(30);
    EXPECT_EQ(TipOf(u"left")->GetShowState(), LToolTip::kWaiting);
    EXPECT_FALSE(Showing(u"left"));
}

TEST_F(ToolTipTest, ShortlyAfterAVisibleTipWentTheNextShowsAtOnce) {
    struct Case {
        const char* name;
        bool leftShown;
        uint32_t gap;
        bool atOnce;
    };
    const Case cases[] = {
        {"straight across", true, 0, true},
        {"49 ms later", true, 49, true},
        {"50 ms later", true, 50, false},
        {"left while still waiting", false, 0, false},
    };
    for (const Case& test : cases) {
        // Puts the tip of the case before far into the past, so each case starts with a full wait.
        harness.application.AdvanceClock(100000);
        harness.Move({40, 15});
        harness.Idle(test.leftShown ? 501 : 100);
        ASSERT_EQ(Showing(u"left"), test.leftShown) << test.name;
        // (40, 65) lies on "bare", which has no tip: the left tip goes and no other one starts.
        harness.Move({40, 65});
        harness.application.AdvanceClock(test.gap);
        harness.Move({150, 15});
        EXPECT_EQ(Showing(u"right"), test.atOnce) << test.name;
        if (test.atOnce) {
            EXPECT_EQ(TipPlace(u"right"), (PointT<double>{150, 35})) << test.name;
        }
        // Checks the ordinary wait where the tip did not show at once: hidden after 500 ms, shown
        // after 501. A tip that did show at once is still far from its five seconds.
        harness.Idle(500);
        EXPECT_EQ(Showing(u"right"), test.atOnce) << test.name;
        harness.Idle(1);
        EXPECT_TRUE(Showing(u"right")) << test.name;
        harness.Move({40, 65});
        harness.Idle();
    }
}

TEST_F(ToolTipTest, StaysInsideTheWindowAtItsRightAndBottomEdges) {
    struct Case {
        const char* name;
        const char16_t* owner;
        PointT<int32_t> pointer;
        bool rightEdge;
        bool bottomEdge;
    };
    const Case cases[] = {
        {"inside", u"corner", {310, 210}, false, false},
        {"right", u"corner", {395, 210}, true, false},
        {"bottom", u"corner", {310, 300}, false, true},
        {"both", u"corner", {395, 300}, true, true},
    };
    for (const Case& test : cases) {
        harness.application.AdvanceClock(100000);
        ShowTipOf(test.pointer);
        ASSERT_TRUE(Showing(test.owner)) << test.name;
        // A reference into the tip itself, valid until the idle pass at the end of the loop lets
        // the owner drop it.
        const RectT<double>& rect = TipOf(test.owner)->GetRect();
        const PointT<double> place = TipPlace(test.owner);
        EXPECT_EQ(place.x, test.rightEdge ? 400 - rect.width : test.pointer.x) << test.name;
        // With the pointer at y 300, the tip would start at 320, below the window; moved up by its
        // height, it ends exactly at 311.
        EXPECT_EQ(place.y, test.bottomEdge ? 311 - rect.height : test.pointer.y + 20) << test.name;
        harness.Move({40, 65});
        harness.Idle();
    }
}

TEST_F(ToolTipTest, ALongTextWrapsAtTheWindowWidthLessEightAndATallTipStartsAtTheTop) {
    ShowTipOf({40, 100});
    ASSERT_TRUE(Showing(u"wide"));
    const RectT<double>& wide = TipOf(u"wide")->GetRect();
    // 400 less 8 is 392. From x 40 such a tip would end at 432, so it moves left until it ends at
    // 400, which puts it at x 8.
    EXPECT_EQ(wide.width, 392);
    EXPECT_GT(wide.height, 22);
    EXPECT_EQ(TipPlace(u"wide"), (PointT<double>{8, 120}));

    harness.Move({250, 100});
    harness.Idle();
    ShowTipOf({40, 140});
    ASSERT_TRUE(Showing(u"tall"));
    EXPECT_GT(TipOf(u"tall")->GetRect().height, 311);
    // Fitting the bottom edge alone would give a negative y, since the tip is taller than 311; the
    // top wins, so that the first lines can be read.
    EXPECT_EQ(TipPlace(u"tall").y, 0);
}

TEST_F(ToolTipTest, ATipOfAScrolledOwnerStillShowsBelowThePointer) {
    harness.Find(u"scrolled").SetScrollOffset({0, 30});
    ShowTipOf({40, 180});
    ASSERT_TRUE(Showing(u"scrolled"));
    // The tip is a child of the tile whose content is scrolled by 30, so its place has to make up
    // for that offset; otherwise it would be 30 pixels off from 180 + 20.
    EXPECT_EQ(TipPlace(u"scrolled"), (PointT<double>{40, 200}));
}

TEST_F(ToolTipTest, APointerThatLeavesAndComesBackBeforeTheNextIdlePassGetsItsTip) {
    struct Case {
        const char* name;
        uint32_t rested;
        bool atOnce;
    };
    const Case cases[] = {{"tip visible", 501, true}, {"tip waiting", 100, false}};
    for (const Case& test : cases) {
        harness.application.AdvanceClock(100000);
        harness.Move({40, 15});
        harness.Idle(test.rested);
        harness.Move({40, 65});
        // No idle pass ran since the pointer left, so the owner has not yet let its old tip go. A
        // tip that was visible comes back at once, as its going was a moment ago; one that only
        // waited starts its wait again.
        harness.Move({40, 15});
        EXPECT_EQ(Showing(u"left"), test.atOnce) << test.name;
        harness.Idle(501);
        EXPECT_TRUE(Showing(u"left")) << test.name;
        // The old tip must not stay behind as a second child beside the new one.
        EXPECT_EQ(harness.Find(u"left").GetChildren().GetCount(), 1u) << test.name;
        harness.Move({40, 65});
        harness.Idle();
    }
}

TEST_F(ToolTipTest, Picture) {
    ShowTipOf({40, 15});
    harness.Paint();
    EXPECT_TRUE(
        TestSupport::MatchesGolden(*harness.Picture(), "tool_tip_shown", TestSupport::kTextTolerance));
}

} // namespace
} // namespace OV
