#include "tests/OVFramework/Controls/ScrollSkin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using ScrollSkin::ScrollWindow;

// "lone": a vertical bar 150 long, its track 126 long from y 12 of the bar.
class ScrollBarTest : public ScrollWindow, public testing::Test {
protected:
    double ThumbTop() const { return thumb.GetRect().y; }

    // Presses the track at y of the channel, the pointer staying there.
    void PressTrack(double y) {
        PointTo(y);
        harness.Press(InChannel(y));
    }
    void ReleaseTrack() { harness.Release(harness.services.GetCursorPos()); }
    // The pointer at y of the channel, or off the bar.
    void PointTo(double y) { harness.Move(InChannel(y)); }
    void PointAway() { harness.Move({5, 300}); }

    // Grabs the thumb at y of it: the press, then a pixel across the bar, which starts the drag and leaves
    // the thumb where it is.
    void GrabThumb(double y) {
        const PointT<int32_t> press = InChannel(ThumbTop() + y);
        harness.Press(press);
        harness.Move({press.x + 1, press.y});
    }
    // Drags the grabbed thumb to y of the channel.
    void DragTo(double y) { harness.Move(InChannel(y)); }
    void DropThumb() { harness.Release(harness.services.GetCursorPos()); }

    // The window's point at y of the channel, mid-way across it.
    PointT<int32_t> InChannel(double y) const {
        const PointT<double> origin = channel.GetPositionInRoot();
        return {static_cast<int32_t>(origin.x) + 6, static_cast<int32_t>(origin.y + y)};
    }

    LScrollbar& bar = dynamic_cast<LScrollbar&>(harness.Find(u"lone"));
    LControl& channel = Find(bar, u"channel");
    LButton& thumb = dynamic_cast<LButton&>(Find(bar, u"thumb"));
};

TEST_F(ScrollBarTest, StartsWithItsDefaultsAndSwitchesOnWhatTheButtonsNeed) {
    EXPECT_TRUE(bar.IsVertical());
    EXPECT_FALSE(dynamic_cast<LScrollbar&>(harness.Find(u"flat")).IsVertical());
    EXPECT_EQ(bar.GetValue(), 0);
    EXPECT_EQ(bar.NormalizedToValue(1), 100);
    EXPECT_EQ(bar.GetLineStep(), 0.02);
    EXPECT_EQ(bar.GetPageStep(), 0.2);
    EXPECT_EQ(bar.GetThumbProportion(), 0.1);
    EXPECT_EQ(bar.GetKeyMask(), 0xFF);
    EXPECT_TRUE(thumb.KeepsPressedLook());
    EXPECT_TRUE(dynamic_cast<LButton&>(Find(bar, u"dec")).IsAutoRepeat());
    EXPECT_TRUE(dynamic_cast<LButton&>(Find(bar, u"inc")).IsAutoRepeat());
    EXPECT_FALSE(thumb.IsAutoRepeat());
    for (const char16_t* name : {u"lone", u"dec", u"inc", u"channel", u"thumb"})
        EXPECT_TRUE(Find(bar, name).IsNotFocusableFlagSet() || name == std::u16string(u"lone"));
    EXPECT_TRUE(bar.IsNotFocusableFlagSet());
    // 126 x 0.1 is 12.6, above the thumb's thickness.
    EXPECT_EQ(bar.GetThumbLength(), 13);
    EXPECT_EQ(thumb.GetRect().height, 13);
}

TEST_F(ScrollBarTest, TheThumbIsInProportionNeverShorterThanThickAndFillsTheTrackAtOne) {
    struct Case {
        double proportion;
        double value;
        double length;
        double top;
    };
    const Case cases[] = {
        {0.5, 0, 63, 0},   {0.5, 1, 63, 63}, {0.5, 0.5, 63, 32}, {0.001, 0.5, 12, 57},
        {0.0, 1, 12, 114}, {1.0, 0, 126, 0}, {1.0, 0.7, 126, 0}, {1.0, 1, 126, 0},
    };
    for (const Case& test : cases) {
        bar.SetThumbProportion(test.proportion);
        bar.SetValue(test.value);
        EXPECT_EQ(bar.GetThumbLength(), test.length) << test.proportion << " " << test.value;
        EXPECT_EQ(thumb.GetRect().height, test.length) << test.proportion << " " << test.value;
        EXPECT_EQ(ThumbTop(), test.top) << test.proportion << " " << test.value;
    }
}

TEST_F(ScrollBarTest, SetValueRangeKeepsTheScaledValue) {
    bar.SetValue(0.5);
    EXPECT_EQ(bar.SetValueRange(0, 200, 0), S_OK);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.25);
    EXPECT_EQ(bar.SetValueRange(0, 10, 1), E_INVALIDARG);
    EXPECT_EQ(bar.NormalizedToValue(1), 200);
    // A range that no longer holds the value ends at it.
    EXPECT_EQ(bar.SetValueRange(0, 20, 0), S_OK);
    EXPECT_EQ(bar.GetValue(), 1);
    EXPECT_EQ(ThumbTop(), 126 - 13);
}

TEST_F(ScrollBarTest, ADraggedThumbFollowsLiveWithinTheTrackAndAValueSetMeanwhileWaitsForTheRelease) {
    bar.SetThumbProportion(0.5);
    harness.Listen(bar, {u"NID_VALUE_CHANGE"});
    GrabThumb(10);
    EXPECT_TRUE(bar.IsDragging());
    struct Step {
        double pointer;
        double top;
        double value;
    };
    // Grabbed 10 below its top: the top follows the pointer less 10, and the value its share of the 63
    // pixels the thumb moves in.
    const Step steps[] = {{40.0, 30, 30.0 / 63}, {10.0, 0, 0}, {200.0, 63, 1}, {-50.0, 0, 0}, {73.0, 63, 1}};
    for (const Step& step : steps) {
        DragTo(step.pointer);
        EXPECT_EQ(ThumbTop(), step.top) << step.pointer;
        EXPECT_DOUBLE_EQ(bar.GetValue(), step.value) << step.pointer;
    }
    EXPECT_EQ(harness.TakeNotifications().size(), 5u);
    // Values set during the drag move nothing; the last one applies at the release.
    EXPECT_EQ(bar.SetValue(0.25), 1);
    EXPECT_EQ(bar.SetValue(0.75), 1);
    EXPECT_EQ(ThumbTop(), 63);
    DropThumb();
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.75);
    EXPECT_EQ(ThumbTop(), 47);
    // One out of 0..1 does not.
    GrabThumb(0);
    bar.SetValue(1.5);
    DropThumb();
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.75);
}

TEST_F(ScrollBarTest, AThumbThatFillsOrOverfillsItsTrackStaysAtTheStartAndADragChangesNoValue) {
    // Proportion 1, and a bar shorter than the two step buttons and the thumb's thickness.
    bar.SetThumbProportion(1);
    LScrollbar& shortBar = bar;
    for (double height : {150.0, 30.0}) {
        LLayoutDescriptor::PositionRule position;
        LLayoutDescriptor::SizeRule size;
        bool docked = false;
        shortBar.GetLayout()->GetAxisSpecs(1, position, size, docked);
        size.absolute = height;
        shortBar.SetAxisLayoutRules(1, position, size, docked);
        bar.SetValue(0.4);
        EXPECT_EQ(ThumbTop(), 0) << height;
        GrabThumb(2);
        DragTo(50);
        DropThumb();
        EXPECT_EQ(ThumbTop(), 0) << height;
        EXPECT_DOUBLE_EQ(bar.GetValue(), 0.4) << height;
        bar.SetThumbProportion(0.001);
    }
    EXPECT_EQ(bar.GetThumbLength(), 12);
}

TEST_F(ScrollBarTest, APressOnTheTrackPagesAtOnceAfterAPauseThenRepeatedlyUntilTheThumbReachesThePointer) {
    bar.SetThumbProportion(0.5);
    bar.SetPageStep(0.1);
    // The thumb, 63 long, moves in 63 pixels: page by page its end reaches 100 at 0.6.
    PressTrack(100);
    EXPECT_EQ(bar.GetPagingRegion(), 2);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.1);
    harness.IdleFor(350, 50);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.1);
    harness.Idle(100);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.2);
    harness.Idle(150);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.2);
    harness.Idle(100);
    EXPECT_NEAR(bar.GetValue(), 0.3, 1e-12);
    // Away from the track paging pauses, and the time away does not count.
    PointAway();
    harness.IdleFor(2000, 100);
    EXPECT_NEAR(bar.GetValue(), 0.3, 1e-12);
    PointTo(100);
    harness.Idle(150);
    EXPECT_NEAR(bar.GetValue(), 0.3, 1e-12);
    harness.Idle(100);
    EXPECT_NEAR(bar.GetValue(), 0.4, 1e-12);
    harness.IdleFor(2000, 100);
    // 0.6 puts the thumb over the pointer: paging stops there.
    EXPECT_NEAR(bar.GetValue(), 0.6, 1e-12);
    EXPECT_LE(ThumbTop(), 100);
    EXPECT_GT(ThumbTop() + bar.GetThumbLength(), 100);
    ReleaseTrack();
    EXPECT_EQ(bar.GetPagingRegion(), 0);
    // Before the thumb pages back.
    PressTrack(5);
    EXPECT_EQ(bar.GetPagingRegion(), 1);
    EXPECT_NEAR(bar.GetValue(), 0.5, 1e-12);
    ReleaseTrack();
    harness.IdleFor(2000, 100);
    EXPECT_NEAR(bar.GetValue(), 0.5, 1e-12);
}

TEST_F(ScrollBarTest, ThePagedPartOfTheTrackShowsTheHighlightUntilTheRelease) {
    bar.SetThumbProportion(0.5);
    bar.SetPageStep(0.1);
    PressTrack(100);
    // The thumb at 6..69: look 1 covers the track from its end, look 0 the rest.
    EXPECT_EQ(ThumbTop(), 6);
    EXPECT_EQ(channel.GetLookWeight(0), 1);
    EXPECT_EQ(channel.GetLookWeight(1), 1);
    RectRegion::Rect bounds{};
    ASSERT_TRUE(channel.GetLook(1)->GetRegion().GetBounds(bounds));
    EXPECT_EQ(bounds, (RectRegion::Rect{0, 69, 12, 126}));
    ASSERT_TRUE(channel.GetLook(0)->GetRegion().GetBounds(bounds));
    EXPECT_EQ(bounds, (RectRegion::Rect{0, 0, 12, 69}));
    ReleaseTrack();
    EXPECT_EQ(channel.GetLookWeight(1), 0);
    EXPECT_EQ(channel.GetLookWeight(0), 1);
    EXPECT_FALSE(channel.GetLook(1)->GetRegion().GetBounds(bounds));
    EXPECT_FALSE(channel.GetLook(0)->GetRegion().GetBounds(bounds));
}

TEST_F(ScrollBarTest, TheStepButtonsStepAShareOfAnyRange) {
    bar.SetValueRange(0, 5000, 0);
    ScrollSkin::SendFrom(Find(bar, u"inc"), u"NID_BUTTON_AUTOREPEAT");
    EXPECT_DOUBLE_EQ(bar.NormalizedToValue(bar.GetValue()), 100);
    ScrollSkin::SendFrom(Find(bar, u"inc"), u"NID_BUTTON_AUTOREPEAT");
    ScrollSkin::SendFrom(Find(bar, u"dec"), u"NID_BUTTON_AUTOREPEAT");
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.02);
    ScrollSkin::SendFrom(Find(bar, u"dec"), u"NID_BUTTON_AUTOREPEAT");
    ScrollSkin::SendFrom(Find(bar, u"dec"), u"NID_BUTTON_AUTOREPEAT");
    EXPECT_EQ(bar.GetValue(), 0);
}

TEST_F(ScrollBarTest, KeysBySiblingsAnswerByOrientationAndMask) {
    LScrollbar& flat = dynamic_cast<LScrollbar&>(harness.Find(u"flat"));
    LControl& window = harness.Find(u"window");
    struct Case {
        bool vertical;
        uint32_t key;
        uint32_t mask;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {true, 0x20260000, 0xFF, true, 0.48},
        {true, 0x20280000, 0xFF, true, 0.52},
        {true, 0x20250000, 0xFF, false, 0.5},
        {true, 0x20270000, 0xFF, false, 0.5},
        {false, 0x20250000, 0xFF, true, 0.48},
        {false, 0x20270000, 0xFF, true, 0.52},
        {false, 0x20260000, 0xFF, false, 0.5},
        {true, 0x20210000, 0xFF, true, 0.3},
        {true, 0x20220000, 0xFF, true, 0.7},
        {false, 0x20210000, 0xFF, false, 0.5},
        {false, 0x20220000, 0xFF, false, 0.5},
        {true, 0x20240000, 0xFF, true, 0},
        {true, 0x20230000, 0xFF, true, 1},
        {false, 0x20240000, 0xFF, true, 0},
        {false, 0x20230000, 0xFF, true, 1},
        {true, 0x20280000, 0xFD, false, 0.5},
        {true, 0x20230000, 0x7F, false, 0.5},
        {false, 0x20250000, 0xFB, false, 0.5},
        {true, 0x20230000, 0x80, true, 1},
        // Exact key words only: with Shift, or as a character, nothing.
        {true, 0x22280000, 0xFF, false, 0.5},
        {true, 0x00000028, 0xFF, false, 0.5},
    };
    // The bars of the window's panels hear the window's keys too; here only the two under test answer.
    for (const char16_t* panel : {u"view", u"fits"}) {
        for (const char16_t* name : {u"vBar", u"hBar"})
            dynamic_cast<LScrollbar&>(Find(harness.Find(panel), name)).SetKeyMask(0);
    }
    for (const Case& test : cases) {
        LScrollbar& target = test.vertical ? bar : flat;
        target.SetKeyMask(test.mask);
        (test.vertical ? flat : bar).SetKeyMask(0);
        bar.SetValue(0.5);
        flat.SetValue(0.5);
        const int32_t result = ScrollSkin::OfferSiblingKey(window, test.key);
        EXPECT_EQ(result, test.taken ? 0 : 1) << std::hex << test.key << " " << test.mask;
        EXPECT_DOUBLE_EQ(target.GetValue(), test.value) << std::hex << test.key << " " << test.mask;
    }
    // A hidden bar answers no key.
    bar.SetKeyMask(0xFF);
    bar.SetVisible(false);
    flat.SetVisible(false);
    EXPECT_EQ(ScrollSkin::OfferSiblingKey(window, 0x20240000), 1);
}

TEST_F(ScrollBarTest, AKeyMaskBeyondAByteIsRefusedAndItsLowByteKept) {
    EXPECT_EQ(bar.SetKeyMask(0x1FF), E_INVALIDARG);
    EXPECT_EQ(bar.GetKeyMask(), 0xFF);
    EXPECT_EQ(bar.SetKeyMask(0x140), E_INVALIDARG);
    EXPECT_EQ(bar.GetKeyMask(), 0x40);
    EXPECT_EQ(bar.SetKeyMask(0), S_OK);
    EXPECT_EQ(bar.GetKeyMask(), 0);
}

} // namespace
} // namespace OV
