#include "tests/OVFramework/Controls/PanelsSkin.h"

#include <gtest/gtest.h>

#include <string>

namespace OV {
namespace {

using PanelsSkin::Limits;
using PanelsSkin::PanelsWindow;
using TestSupport::FakeApplication;

// Presses the bar at the point, drags it to the other and releases it there.
void Drag(TestSupport::ControlHarness& harness, const PointT<int32_t>& from, const PointT<int32_t>& to) {
    harness.Press(from);
    harness.Move({(from.x + to.x) / 2, (from.y + to.y) / 2});
    harness.Move(to);
    harness.Release(to);
}

TEST(SplitterTest, AVerticalBarStopsWhereThePanelBeforeItReachesItsMinimumWidth) {
    PanelsWindow panels;
    LSplitterBase& split = panels.Get<LSplitterBase>(u"split");
    LControl& left = panels.Get(u"left");
    LControl& right = panels.Get(u"right");
    ASSERT_EQ(split.GetRect(), (RectT<double>{130, 10, 6, 100}));
    const LLayoutDescriptor::PositionRule rule = split.GetLayout()->xPosition;

    // Grabbed three units into it, the bar keeps that distance from the pointer, and still stops at the
    // panel's minimum.
    panels.harness.Press({133, 50});
    panels.harness.Move({100, 50});
    EXPECT_EQ(split.GetLinkedControl().Get(), &left);
    EXPECT_EQ(split.GetRect().x, 97);
    EXPECT_EQ(left.GetRect().width, 87);
    EXPECT_EQ(right.GetRect().x, 103);
    panels.harness.Move({0, 50});
    EXPECT_EQ(split.GetRect().x, 70);
    EXPECT_EQ(left.GetRect().width, 60);
    EXPECT_EQ(right.GetRect(), (RectT<double>{76, 10, 314, 100}));
    panels.harness.Release({0, 50});

    // The bar names the panel again, which keeps its new width; the bar follows the panel from now on.
    EXPECT_EQ(split.GetLayout()->xPosition, rule);
    EXPECT_FALSE(split.GetLinkedControl());
    EXPECT_EQ(split.GetRect().x, 70);
    LLayoutDescriptor::PositionRule position;
    LLayoutDescriptor::SizeRule size;
    bool docked = false;
    left.GetLayout()->GetAxisSpecs(0, position, size, docked);
    EXPECT_EQ(size.absolute, 60);
    size.absolute = 150;
    left.SetAxisLayoutRules(0, position, size, docked);
    EXPECT_EQ(split.GetRect().x, 160);
    EXPECT_EQ(right.GetRect().x, 166);
}

TEST(SplitterTest, ALaterSiblingKeepsItsMinimumAndMaximumAtBothEnds) {
    struct Case {
        const char* name;
        Limits limits;
        PointT<int32_t> from;
        PointT<int32_t> to;
        const char16_t* bar;
        double barStart;
        const char16_t* sibling;
        double siblingSize;
    };
    const Case cases[] = {
        // "right" starts at the bar: forward it shrinks to its minimum, backward it grows to its maximum.
        {"right's minimum", {.rightMinimum = 200}, {133, 50}, {399, 50}, u"split", 184, u"right", 200},
        {"right's maximum", {.rightMaximum = 300}, {133, 50}, {0, 50}, u"split", 84, u"right", 300},
        {"no limit forward", {}, {133, 50}, {399, 50}, u"split", 384, u"right", 0},
        // "side" ends at the bar: backward it shrinks to its minimum, forward it grows to its maximum.
        {"side's minimum", {.sideMinimum = 40}, {80, 193}, {80, 0}, u"hsplit", 170, u"side", 40},
        {"side's maximum", {.sideMaximum = 80}, {80, 193}, {80, 310}, u"hsplit", 210, u"side", 80},
        {"the top panel's start", {}, {80, 193}, {80, 0}, u"hsplit", 130, u"top", 0},
    };
    for (const Case& test : cases) {
        PanelsWindow panels(test.limits);
        const LControl& bar = panels.Get(test.bar);
        const int32_t axis = bar.GetRect().width > bar.GetRect().height ? 1 : 0;
        Drag(panels.harness, test.from, test.to);
        const RectT<double>& barRect = bar.GetRect();
        const RectT<double>& siblingRect = panels.Get(test.sibling).GetRect();
        EXPECT_EQ(axis == 0 ? barRect.x : barRect.y, test.barStart) << test.name;
        EXPECT_EQ(axis == 0 ? siblingRect.width : siblingRect.height, test.siblingSize) << test.name;
    }
}

TEST(SplitterTest, TheLookFollowsPointerDragFocusAndEnablingAndTheCursorTheDirection) {
    PanelsWindow panels;
    LSplitterBase& split = panels.Get<LSplitterBase>(u"split");
    const LSplitterBase& hsplit = panels.Get<LSplitterBase>(u"hsplit");
    EXPECT_EQ(split.GetOrientation(), LSplitterBase::kVerticalBar);
    EXPECT_EQ(hsplit.GetOrientation(), LSplitterBase::kHorizontalBar);

    panels.harness.Move({80, 193});
    EXPECT_EQ(std::u16string(FakeApplication::CursorName(panels.harness.services.cursor)),
              u"UI_CURSOR_SIZE_NS");
    EXPECT_EQ(hsplit.GetActiveLookIndex(), 1);
    struct Step {
        const char* name;
        int kind; // 0 move, 1 press, 2 release
        PointT<int32_t> point;
        int32_t look;
    };
    // The press gives the bar the focus, which adds 3.
    const Step steps[] = {
        {"pointer over", 0, {133, 50}, 1},
        {"pressed", 1, {133, 50}, 3},
        {"dragged", 0, {131, 50}, 5},
        {"dragged off the bar", 0, {131, 150}, 4},
        {"released off the bar", 2, {131, 150}, 3},
        {"back over", 0, {131, 50}, 4},
        {"away", 0, {300, 300}, 3},
    };
    for (const Step& step : steps) {
        if (step.kind == 0)
            panels.harness.Move(step.point);
        else if (step.kind == 1)
            panels.harness.Press(step.point);
        else
            panels.harness.Release(step.point);
        EXPECT_EQ(split.GetActiveLookIndex(), step.look) << step.name;
    }
    panels.harness.Move({131, 50});
    EXPECT_EQ(std::u16string(FakeApplication::CursorName(panels.harness.services.cursor)),
              u"UI_CURSOR_SIZE_WE");
    split.SetEnabled(false);
    EXPECT_EQ(split.GetActiveLookIndex(), 6);
}

} // namespace
} // namespace OV
