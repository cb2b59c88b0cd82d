/*
 * Exercises a scroll view whose content outgrows it: the size of its extent, when its bars and
 * corner appear, and how bars, offset and wheel act on one another. Each test drives the one
 * window that the fixture's base sets up, changes layout, extent or bar values, and reads the
 * outcome from the view and its bars. The checks rest on one chain: the extent less the visible
 * area gives the scroll range, a bar's value from 0 to 1 is a share of that range, and the offset
 * is that share rounded to whole pixels or cut to whole items. Notifications show which changes
 * were reported.
 */
#include "tests/OVFramework/Controls/ScrollSkin.h"
#include "tests/Support/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace OV {
namespace {

using ScrollSkin::ScrollWindow;
using TestSupport::ControlHarness;

// GoogleTest builds a new fixture for each test, so extents, steps and bar values set in one test
// do not reach the next. The window comes in as the first base class, so it is complete before the
// members below look up their controls.
class ScrollViewTest : public ScrollWindow, public testing::Test {
protected:
    // The view's height, as its owner lays it out.
    void SetViewHeight(double height) {
        // Axis 1 is the vertical one. The present rules are read first and written back with just
        // the height changed, so the position and the docking stay as they were.
        LLayoutDescriptor::PositionRule position;
        LLayoutDescriptor::SizeRule size;
        bool docked = false;
        view.GetLayout()->GetAxisSpecs(1, position, size, docked);
        size.absolute = height;
        view.SetAxisLayoutRules(1, position, size, docked);
    }

    // The length of the bar's range in its own units, taken as the distance between the values at
    // its two ends. It works whatever value the range starts at.
    static double Extent(const LScrollbar& bar) {
        return bar.NormalizedToValue(1) - bar.NormalizedToValue(0);
    }

    // The order of these members matters: the bars and the corner are looked up inside the view,
    // so it has to be initialised first. A control of another type makes the reference cast throw
    // std::bad_cast instead of leaving a null.
    LPanel& view = dynamic_cast<LPanel&>(harness.Find(u"view"));
    LScrollbar& vBar = dynamic_cast<LScrollbar&>(Find(view, u"vBar"));
    LScrollbar& hBar = dynamic_cast<LScrollbar&>(Find(view, u"hBar"));
    LControl& corner = Find(view, u"corner");
};

TEST_F(ScrollViewTest, APanelSizesItsExtentFromItsContentAndShowsTheBarsItNeeds) {
    EXPECT_EQ(view.GetAutoSizeMode(), LScrollView::kAutoSizeBoth);
    EXPECT_EQ(view.GetClientExtent(), (PointT<double>{400, 300}));
    EXPECT_TRUE(view.IsScrollBarShown(LScrollView::kVertical));
    EXPECT_TRUE(view.IsScrollBarShown(LScrollView::kHorizontal));
    // The view is 200 by 150 and each bar is 12 thick, which leaves 188 by 138. The range below is
    // what remains of the extent: 400 - 188 = 212 and 300 - 138 = 162.
    EXPECT_EQ(view.GetVisibleArea(), (RectT<double>{0, 0, 188, 138}));
    EXPECT_EQ(view.GetScrollRange(), (RectT<double>{0, 0, 212, 162}));
    EXPECT_EQ(vBar.GetRect(), (RectT<double>{188, 0, 12, 138}));
    EXPECT_EQ(hBar.GetRect(), (RectT<double>{0, 138, 188, 12}));
    EXPECT_TRUE(vBar.IsVertical());
    EXPECT_FALSE(hBar.IsVertical());
    // A plain scroll view does not size its extent.
    EXPECT_EQ(RCPtr<LScrollView>(new LScrollView(RCPtr<LControl>(), u"plain"))->GetAutoSizeMode(), 0);
}

TEST_F(ScrollViewTest, TheBarsFollowTheExtent) {
    // One extent with the bars, the visible area and the corner size it must lead to in a view of
    // 200 by 150. The corner takes the width of the vertical bar and the height of the horizontal
    // one, so it has an area only when both show.
    struct Case {
        PointT<double> extent;
        bool vertical;
        bool horizontal;
        RectT<double> visible;
        PointT<double> corner;
    };
    // The cases sit on the limits. At 188 x 151 the vertical bar leaves exactly the 188 needed, so
    // no second bar appears; at 201 x 138 the horizontal bar leaves exactly 138. One more unit, as
    // in 201 x 139, brings in both.
    const Case cases[] = {
        {{200, 150}, false, false, {0, 0, 200, 150}, {0, 0}},
        {{188, 151}, true, false, {0, 0, 188, 150}, {12, 0}},
        // The vertical bar takes width the content needs.
        {{200, 151}, true, true, {0, 0, 188, 138}, {12, 12}},
        {{201, 138}, false, true, {0, 0, 200, 138}, {0, 12}},
        {{201, 139}, true, true, {0, 0, 188, 138}, {12, 12}},
        {{0, 0}, false, false, {0, 0, 200, 150}, {0, 0}},
    };
    // With automatic sizing off, the extent is the one each case sets and not the one measured
    // from the children.
    view.SetAutoSize(LScrollView::kAutoSizeOff, 0, 0);
    for (const Case& test : cases) {
        const std::string name = std::to_string(test.extent.x) + " x " + std::to_string(test.extent.y);
        view.SetClientExtent(test.extent.x, test.extent.y);
        EXPECT_EQ(view.IsScrollBarShown(LScrollView::kVertical), test.vertical) << name;
        EXPECT_EQ(view.IsScrollBarShown(LScrollView::kHorizontal), test.horizontal) << name;
        EXPECT_EQ(view.GetVisibleArea(), test.visible) << name;
        EXPECT_EQ((PointT<double>{corner.GetRect().width, corner.GetRect().height}), test.corner) << name;
        // Each bar's range is the part of the extent that does not show.
        EXPECT_DOUBLE_EQ(Extent(hBar), test.extent.x - test.visible.width) << name;
        EXPECT_DOUBLE_EQ(Extent(vBar), test.extent.y - test.visible.height) << name;
        // The proportion is held in single precision, so the expected quotient is narrowed to
        // float before the comparison; 138 / 151 as a double would differ. Without a bar the thumb
        // fills the channel, and the extent of 0 is never divided by.
        if (test.vertical)
            EXPECT_DOUBLE_EQ(vBar.GetThumbProportion(),
                             static_cast<float>(test.visible.height / test.extent.y));
        else
            EXPECT_EQ(vBar.GetThumbProportion(), 1) << name;
    }
}

TEST_F(ScrollViewTest, AnExtentChangeBelowTheToleranceIsNoChange) {
    harness.Listen(view, {u"NID_CLIENT_EXTENT_CHANGE"});
    view.SetAutoSize(LScrollView::kAutoSizeOff, 0, 0);
    // The extent is 400 by 300 already, so setting it again returns 1, the answer for no change,
    // instead of S_OK.
    EXPECT_EQ(view.SetClientExtent(400, 300), 1);
    view.SetClientExtent(1, 1);
    // Drops the notification from the change to 1 by 1, so the next check sees only what the tiny
    // change raises.
    harness.TakeNotifications();
    // Around 1 the tolerance lies between 2e-15 and 3e-15: the smaller difference is ignored even
    // on both axes at once, while the larger one on a single axis is a change and is reported
    // once.
    EXPECT_EQ(view.SetClientExtent(1 + 2e-15, 1 - 2e-15), 1);
    EXPECT_TRUE(harness.TakeNotifications().empty());
    EXPECT_EQ(view.SetClientExtent(1, 1 + 3e-15), S_OK);
    EXPECT_EQ(harness.TakeNotifications(), std::vector<std::string>{"view:NID_CLIENT_EXTENT_CHANGE"});
}

TEST_F(ScrollViewTest, AutoSizeFollowsAMovedResizedOrRemovedChildAndIgnoresDockedOnes) {
    LControl& bottomRight = Find(view, u"bottomRight");
    LLayoutDescriptor::PositionRule position;
    LLayoutDescriptor::SizeRule size;
    bool docked = false;
    bottomRight.GetLayout()->GetAxisSpecs(0, position, size, docked);
    // The child is 200 wide, so moving it to 300 puts its right edge, and with it the extent, at
    // 500.
    position.absolute = 300;
    bottomRight.SetAxisLayoutRules(0, position, size, docked);
    EXPECT_EQ(view.GetClientExtent(), (PointT<double>{500, 300}));
    // The right edge is now 300 + 50 = 350, but the extent falls back only to 400, because another
    // child still reaches that far.
    size.absolute = 50;
    bottomRight.SetAxisLayoutRules(0, position, size, docked);
    EXPECT_EQ(view.GetClientExtent(), (PointT<double>{400, 300}));
    // Docked on X, it no longer counts across; it still counts down.
    bottomRight.SetAxisLayoutRules(0, position, size, true);
    EXPECT_EQ(view.GetClientExtent(), (PointT<double>{400, 300}));
    // Counted, this position would push the width past 900. The unchanged 400 shows that docking
    // on X takes the child out of the horizontal measure.
    position.absolute = 900;
    bottomRight.SetAxisLayoutRules(0, position, size, true);
    EXPECT_EQ(view.GetClientExtent(), (PointT<double>{400, 300}));
    // Closing both lower children leaves 150 of content height. That would fit the view's 150, but
    // only 138 remain above the horizontal bar, which gives the vertical range of 12 below.
    bottomRight.Close();
    Find(view, u"bottomLeft").Close();
    EXPECT_EQ(view.GetClientExtent(), (PointT<double>{400, 150}));
    // The horizontal bar takes height the content needs.
    EXPECT_TRUE(view.IsScrollBarShown(LScrollView::kVertical));
    EXPECT_EQ(view.GetScrollRange(), (RectT<double>{0, 0, 212, 12}));
    // Margins add to the content.
    view.SetAutoSize(LScrollView::kAutoSizeHeight, 30, 20);
    // Only the height is sized now: 150 of content and the margin of 20 make 170. The width keeps
    // its 400, and the margin of 30 given for it has no effect.
    EXPECT_EQ(view.GetClientExtent(), (PointT<double>{400, 170}));
}

TEST_F(ScrollViewTest, PixelStepsItemStepsAndAStepOfZero) {
    // One step mode with the view height and the bar figures it must give. line and page are
    // shares of the whole range, proportion is the visible share of the extent, and range is in
    // items or pixels according to the mode.
    struct Case {
        const char* name;
        bool itemSteps;
        int32_t step;
        PointT<double> extent;
        double height;
        double line;
        double page;
        double proportion;
        double range;
    };
    // 150 of 600 pixels, in single precision.
    const float kPixelPage = static_cast<float>(150.0 / 450);
    // In pixel mode a page is the visible height over the range, 150 / 450, and a line is a tenth
    // of it. The division stays in float so that the result matches the bar's own to the last bit.
    const float kPixelLine = kPixelPage / 10;
    const float kPixelProportion = static_cast<float>(150.0 / 600);
    const Case cases[] = {
        // Ten items of 20 pixels in 100 pixels.
        {"items", true, 20, {100, 200}, 100, 0.2, 1, 0.5, 5},
        {"items that fit", true, 20, {100, 100}, 100, 1, 1, 1, 0},
        {"pixels", false, 20, {100, 600}, 150, kPixelLine, kPixelPage, kPixelProportion, 450},
        {"step 0 scrolls by pixels", true, 0, {100, 600}, 150, kPixelLine, kPixelPage, kPixelProportion, 450},
        {"step below 0", true, -5, {100, 600}, 150, kPixelLine, kPixelPage, kPixelProportion, 450},
    };
    view.SetAutoSize(LScrollView::kAutoSizeOff, 0, 0);
    for (const Case& test : cases) {
        view.SetItemStepMode(test.itemSteps, test.step);
        SetViewHeight(test.height);
        view.SetClientExtent(test.extent.x, test.extent.y);
        // The last three cases set the same extent, which counts as no change, so the bars are
        // configured by a call of their own and not left to an extent change.
        view.ConfigureScrollBars();
        EXPECT_FALSE(view.IsScrollBarShown(LScrollView::kHorizontal)) << test.name;
        EXPECT_DOUBLE_EQ(vBar.GetLineStep(), test.line) << test.name;
        EXPECT_DOUBLE_EQ(vBar.GetPageStep(), test.page) << test.name;
        EXPECT_DOUBLE_EQ(vBar.GetThumbProportion(), test.proportion) << test.name;
        EXPECT_EQ(vBar.NormalizedToValue(0), 0) << test.name;
        EXPECT_DOUBLE_EQ(vBar.NormalizedToValue(1), test.range) << test.name;
        vBar.SetValue(0.5);
        const double offset = view.GetScrollOffset().y;
        // A step of 0 used as a divisor would make the offset infinite or not a number, so this is
        // checked before the exact value.
        EXPECT_TRUE(std::isfinite(offset)) << test.name;
        // Half of 5 items is 2.5, cut to 2 whole items of 20 pixels, so 40. Half of 450 pixels is
        // 225. A step of 0 or below takes the pixel branch even when item steps are asked for.
        EXPECT_EQ(offset, test.itemSteps && test.step > 0 ? std::trunc(test.range / 2) * test.step
                                                          : std::round(test.range / 2))
            << test.name;
        vBar.SetValue(0);
    }
}

TEST_F(ScrollViewTest, ABarMovesTheContentAndMovingItFromOutsideMovesOnlyTheThumbs) {
    hBar.SetValue(0.5);
    vBar.SetValue(0.25);
    // Across, 0.5 of 212 is 106. Down, 0.25 of 162 is 40.5, which rounds to the whole pixel 41.
    EXPECT_EQ(view.GetScrollOffset(), (PointT<double>{106, 41}));
    EXPECT_EQ(Find(view, u"topRight").GetPositionInRoot().x - view.GetPositionInRoot().x, 200 - 106);
    // Docked, the bars stay.
    EXPECT_EQ(vBar.GetRect().x - view.GetScrollOffset().x, 188);

    // Item steps: an offset set from outside that is no whole item stays as it is, so the bar's move did not
    // come back into the view.
    view.SetAutoSize(LScrollView::kAutoSizeOff, 0, 0);
    view.SetItemStepMode(true, 20);
    SetViewHeight(100);
    view.SetClientExtent(100, 200);
    harness.Listen(vBar, {u"NID_VALUE_CHANGE"});
    // With items of 20 in a view of 100 the range is 5 items. An offset of 30 is 1.5 items, so the
    // bar goes to 1.5 / 5 = 0.3. Sent back into the view, that value would be cut to one item and
    // the offset would become 20.
    view.SetScrollOffset({0, 30});
    EXPECT_EQ(view.GetScrollOffset(), (PointT<double>{0, 30}));
    EXPECT_DOUBLE_EQ(vBar.GetValue(), 0.3);
    EXPECT_EQ(harness.TakeNotifications(), std::vector<std::string>{"vBar:NID_VALUE_CHANGE"});
    // The bar itself moves whole items.
    vBar.SetValue(0.5);
    // Half of the 5 items is 2.5, cut to 2, so the offset is 2 * 20 = 40.
    EXPECT_EQ(view.GetScrollOffset(), (PointT<double>{0, 40}));
}

TEST_F(ScrollViewTest, TheWheelMovesTheBarShownWithAltAcrossAndShiftPaging) {
    // One wheel turn and the change expected in each bar's value. On the vertical wheel code 0
    // moves on and 1 moves back; Alt swaps the bar and Shift swaps the line for the page.
    struct Case {
        bool vertical;
        int32_t code;
        int32_t modifiers;
        double horizontal;
        double vertical_;
    };
    const double hLine = hBar.GetLineStep();
    const double vLine = vBar.GetLineStep();
    const double vPage = vBar.GetPageStep();
    const double hPage = hBar.GetPageStep();
    const Case cases[] = {
        {true, 0, 0, 0, vLine},
        {true, 1, 0, 0, -vLine},
        {true, 0, ControlHarness::kShift, 0, vPage},
        {true, 0, ControlHarness::kAlt, hLine, 0},
        {true, 1, ControlHarness::kAlt | ControlHarness::kShift, -hPage, 0},
        // To the right moves on, to the left back.
        {false, 3, 0, hLine, 0},
        {false, 2, 0, -hLine, 0},
        {false, 2, ControlHarness::kShift, -hPage, 0},
    };
    for (const Case& test : cases) {
        // Both bars go back to the middle for each case, so there is room both ways and the bar
        // that must not move has a known value.
        hBar.SetValue(0.5);
        vBar.SetValue(0.5);
        const RCPtr<LMouseWheelParam> param = LMouseWheelParam::Create({50, 50}, test.modifiers, test.code);
        EXPECT_EQ(test.vertical ? view.OnMouseWheelVertical(param) : view.OnMouseWheelHorizontal(param),
                  S_OK);
        // The content moves by whole pixels, and the bars follow it.
        EXPECT_NEAR(hBar.GetValue(), std::clamp(0.5 + test.horizontal, 0.0, 1.0), 0.5 / 212)
            << test.code << " " << test.modifiers;
        // Rounding to a whole pixel can shift the value by at most half a pixel of the 162 in the
        // range. The clamp matters for paging: a page is 138 / 162, about 0.85, so from 0.5 it
        // runs past the end and stops at 1.
        EXPECT_NEAR(vBar.GetValue(), std::clamp(0.5 + test.vertical_, 0.0, 1.0), 0.5 / 162)
            << test.code << " " << test.modifiers;
    }
}

TEST_F(ScrollViewTest, WithNoBarShownTheWheelIsNotHandled) {
    LPanel& fits = dynamic_cast<LPanel&>(harness.Find(u"fits"));
    EXPECT_FALSE(fits.IsScrollBarShown(LScrollView::kVertical));
    EXPECT_FALSE(fits.IsScrollBarShown(LScrollView::kHorizontal));
    // Both directions return 1, which leaves the wheel unhandled, where a view with a bar returns
    // S_OK.
    for (int32_t code : {0, 1})
        EXPECT_EQ(fits.OnMouseWheelVertical(LMouseWheelParam::Create({}, 0, code)), 1);
    for (int32_t code : {2, 3})
        EXPECT_EQ(fits.OnMouseWheelHorizontal(LMouseWheelParam::Create({}, 0, code)), 1);
    // With one bar, both wheels move it.
    view.SetAutoSize(LScrollView::kAutoSizeOff, 0, 0);
    // An extent of 100 x 400 fits the width of 200 but not the height of 150, so only the vertical
    // bar shows, with a range of 400 - 150 = 250.
    view.SetClientExtent(100, 400);
    EXPECT_EQ(view.OnMouseWheelHorizontal(LMouseWheelParam::Create({}, 0, 3)), S_OK);
    EXPECT_NEAR(vBar.GetValue(), vBar.GetLineStep(), 0.5 / 250);
}

// The view scrolled to the middle with both bars and the corner, the same while paging, and a panel whose
// content fits.
TEST_F(ScrollViewTest, Pictures) {
    hBar.SetValue(0.5);
    vBar.SetValue(0.5);
    harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(view), "scroll_view_middle"));
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(harness.Find(u"fits")), "scroll_view_fits"));

    // Paging down from below the thumb, the pointer staying there.
    vBar.SetPageStep(0.1);
    LControl& channel = Find(vBar, u"channel");
    const PointT<double> channelInRoot = channel.GetPositionInRoot();
    // The pointer is given in root coordinates: the channel's own origin, then 6 across, half of
    // the bar's 12, and 105 down, which is below the thumb.
    const PointT<int32_t> pointer{static_cast<int32_t>(channelInRoot.x) + 6,
                                  static_cast<int32_t>(channelInRoot.y) + 105};
    harness.Move(pointer);
    // No release follows, so the picture is painted with the button still held down on the
    // channel.
    harness.Press(pointer);
    harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(view), "scroll_view_paging"));
}

} // namespace
} // namespace OV
