/*
 * Presses, moves, releases and a hand-driven clock are fed to a small window, and the tests check
 * where the dragged box, its scrolled content and its drop target end up. A drag begins with Grab,
 * which presses the box and then sets its mode; moves and a release follow. Modes 2 and 3 move the
 * box itself, mode 1 carries it to drop targets, and mode 6 scrolls the content of the box and can
 * leave it gliding after the release. Glides advance in the idle passes, so a test has to call
 * Idle or IdleFor to see them move. The target reports through one shared list, which is emptied
 * around each Dragging.
 */
#include "ControlTestBed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

// "main" fills the 400 x 311 window and holds "box", which the tests drag, and "target", which takes what
// is dropped on it.
const std::string kDragSkin = std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
)") + kPlainLookDefinitions + R"(  <Skins>
    <Skin Name="drag">
      <SubControl Name="main" Class="Framework.Panel">
        <Skin Name="main" LookList="Plain"/>
        <SubControl Name="target" Class="Test.Target" XPositionAbs="200" YPositionAbs="100" XSizeAbs="100" YSizeAbs="100"><Skin Name="target" LookList="Plain"/></SubControl>
        <SubControl Name="box" Class="Framework.Panel" XPositionAbs="10" YPositionAbs="10" XSizeAbs="40" YSizeAbs="30"><Skin Name="box" LookList="Plain"/></SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>)";

// The skin creates the target through a static function that has no place for a test's own list,
// so the notes go to this shared one.
std::vector<std::string> drops;

// A drop target that notes what the dragged control does over it.
class TargetControl : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<TargetControl>(out, parent, descriptor);
    }
    bool AcceptsDrop(const RCPtr<LControl>&) override { return true; }
    void OnDragEnter(const RCPtr<LControl>&) override { drops.push_back("enter"); }
    void OnDragOver(const RCPtr<LControl>&, const PointT<double>& point) override {
        // The casts cut the coordinates to whole numbers, so the notes read like \"over 250,150\"
        // without decimals.
        drops.push_back("over " + std::to_string(int(point.x)) + "," + std::to_string(int(point.y)));
    }
    void OnDragLeave(const RCPtr<LControl>&) override { drops.push_back("leave"); }
    OVRESULT OnDrop(const RCPtr<LControl>&) override {
        drops.push_back("drop");
        return S_OK;
    }
};

// One window of the skin; a table makes one for each of its cases.
struct Dragging {
    // Cleared at both ends, so that neither an earlier test nor an earlier case of a table leaves
    // notes behind.
    Dragging() { drops.clear(); }
    ~Dragging() { drops.clear(); }

    // Presses the box at (20, 20), ten units into it, and sets its drag mode, as a control does on the press.
    void Grab(int32_t mode, int32_t flags) {
        bed.Press({20, 20});
        box.SetDragMode(mode, flags);
    }
    // The displacement of the second move of a drag, after ms milliseconds: mode 6 applies nothing on the
    // move that starts the drag, which reports the pointer at the press point first.
    void Throw(int32_t distance, uint32_t moveMilliseconds) {
        // With a distance of 20 the pointer goes from y 20 to 15 and then to -5. The second move
        // applies the whole 25 units since the press.
        Grab(6, 0x02);
        bed.application.AdvanceClock(10);
        bed.Move({20, 15});
        bed.application.AdvanceClock(moveMilliseconds);
        bed.Move({20, 15 - distance});
    }
    const char16_t* Cursor() const { return TestSupport::FakeApplication::CursorName(bed.services.cursor); }

    static LControl& Show(ControlTestBed& bed) {
        // The class has to be known before the skin is shown, because showing it creates the
        // target.
        bed.Register(u"Test.Target", &TargetControl::Create);
        LControl& main = bed.Show(u"main");
        ControlTestBed::SelectFirstLooks(main);
        return main;
    }

    // The order of these members matters: the bed must exist before Show uses it, and the box can
    // be found only once the skin is shown.
    ControlTestBed bed{kDragSkin};
    LControl& main = Show(bed);
    LControl& box = bed.Find(u"box");
};

class ControlDragTest : public testing::Test, protected Dragging {};

TEST(ControlDragCases, ModeTwoKeepsThePointerInTheVisibleAreaAndModeThreeScrollsNearItsEdge) {
    struct Case {
        int32_t mode;
        int32_t flags;
        PointT<int32_t> to;
        RectT<double> expected;
        double scrollSpeed; // of the parent, across
    };
    // The box keeps its corner 10 units left of and above the pointer, so a move to (120, 70) puts
    // it at (110, 60). A pointer at (-50, 500) is first held to (0, 311), which gives (-10, 301).
    // Flag 0x01 lets the box move across and 0x02 down; with one of them the other coordinate
    // stays 10.
    const Case cases[] = {
        {2, 0x03, {120, 70}, {110, 60, 40, 30}, 0},
        {2, 0x03, {-50, 500}, {-10, 301, 40, 30}, 0},
        {2, 0x03, {1000, -5}, {390, -10, 40, 30}, 0},
        {2, 0x01, {120, 70}, {110, 10, 40, 30}, 0},
        {2, 0x02, {120, 70}, {10, 60, 40, 30}, 0},
        {2, 0x03, {390, 150}, {380, 140, 40, 30}, 0},
        // 20 deep in the right margin: (20 + 1) x 15.
        {3, 0x03, {390, 150}, {380, 140, 40, 30}, 315},
        {3, 0x03, {399, 150}, {389, 140, 40, 30}, 450},
        // A pointer clamped to the area scrolls nothing.
        {3, 0x03, {450, 150}, {390, 140, 40, 30}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << test.mode << " to " << test.to.x << "," << test.to.y);
        // A new window for each case, since a drag leaves the box moved and the next case counts
        // from (10, 10).
        Dragging fresh;
        fresh.Grab(test.mode, test.flags);
        fresh.bed.Move(test.to);
        EXPECT_EQ(fresh.box.GetRect(), test.expected);
        // The margin is the last 30 units before the edge at 400: x 390 is 20 deep in it, and x
        // 399 is 29 deep, which gives (29 + 1) x 15 = 450.
        EXPECT_EQ(fresh.main.IsGliding(0), test.scrollSpeed != 0);
        EXPECT_FALSE(fresh.main.IsGliding(1));
        if (test.scrollSpeed != 0) {
            EXPECT_EQ(fresh.main.GetGlideSpeed(0), test.scrollSpeed);
        }
        fresh.bed.Release(test.to);
        EXPECT_EQ(fresh.box.GetRect(), test.expected) << "the release leaves the box where it is";
        EXPECT_FALSE(fresh.main.IsGliding(0)) << "the release ends the scrolling";
    }
}

// GetRect counts in the scrolled content and GetPositionInRoot in the window. Following the
// pointer therefore means that the first grows with the scroll offset while the second stays put.
TEST_F(ControlDragTest, WhileTheParentScrollsTheDraggedControlStaysUnderThePointer) {
    Grab(3, 0x03);
    bed.Move({390, 150});
    bed.Idle(40); // 315 per second: 12.6 units
    // The offset is rounded to whole units, 12.6 to 13, and the box moves by the same 13, from 380
    // to 393. If the two were rounded apart, the box would tremble under the pointer.
    EXPECT_EQ(main.GetScrollOffset(), (PointT<double>{13, 0}));
    EXPECT_EQ(box.GetRect(), (RectT<double>{393, 140, 40, 30}));
    EXPECT_EQ(box.GetPositionInRoot(), (PointT<double>{380, 140}));
    // Five more passes of 40 ms make 240 ms in all, and 315 x 0.24 = 75.6. Adding up rounded steps
    // of 13 would give 78 instead of 76.
    bed.IdleFor(200, 40); // 75.6 units in all
    EXPECT_EQ(main.GetScrollOffset(), (PointT<double>{76, 0}));
    EXPECT_EQ(box.GetPositionInRoot(), (PointT<double>{380, 140}));
    EXPECT_EQ(main.GetGlideSpeed(0), 315) << "still as deep in the margin";

    bed.Move({200, 150});
    EXPECT_FALSE(main.IsGliding(0)) << "out of the margin";
    EXPECT_EQ(box.GetPositionInRoot(), (PointT<double>{190, 140}));
    bed.Release({200, 150});
}

TEST_F(ControlDragTest, ModeOneEntersHoversLeavesAndDropsOnTargetsWithTheirCursors) {
    Grab(1, 0x03);
    struct Step {
        PointT<int32_t> to;
        std::vector<std::string> expected;
        const char16_t* cursor;
    };
    // The target covers x 200 to 300 and y 100 to 200. Before the first target is entered no named
    // cursor is shown; after leaving one it is the no-drop cursor. Entering notes an \"over\" at
    // the same point straight away.
    const Step steps[] = {
        {{150, 50}, {}, nullptr},
        {{250, 150}, {"enter", "over 250,150"}, kCursorDropMove},
        {{260, 151}, {"over 260,151"}, kCursorDropMove},
        {{350, 150}, {"leave"}, kCursorNoDrop},
        {{250, 150}, {"enter", "over 250,150"}, kCursorDropMove},
    };
    for (const Step& step : steps) {
        bed.Move(step.to);
        // Taking the notes out leaves the list empty, so each step is compared with its own notes
        // only.
        EXPECT_EQ(std::exchange(drops, {}), step.expected) << step.to.x;
        EXPECT_EQ(Cursor(), step.cursor) << step.to.x;
        EXPECT_FALSE(box.GetLayout()->clipToParent) << "a moving control is not clipped";
    }
    EXPECT_EQ(box.GetDropTarget().Get(), &bed.Find(u"target"));
    // While docked, the box ignores the scrolling and stays at (240, 140) in the window. The
    // target moves up by 20 to y 80 to 180, so the release at y 150 still hits it.
    main.SetScrollOffset({0, 20});
    EXPECT_EQ(box.GetPositionInRoot(), (PointT<double>{240, 140})) << "docked while it moves";

    bed.Release({250, 150});
    // The drop comes before the leave, so a target is still entered when it takes the control.
    EXPECT_EQ(drops, (std::vector<std::string>{"drop", "leave"}));
    EXPECT_EQ(Cursor(), kCursorArrow);
    EXPECT_FALSE(box.GetDropTarget());
    EXPECT_TRUE(box.GetLayout()->clipToParent);
    EXPECT_FALSE(box.GetLayout()->xDocked);
    // Undocking turns the window position back into a content position: 140 plus the scroll offset
    // of 20 gives y 160.
    EXPECT_EQ(box.GetRect(), (RectT<double>{240, 160, 40, 30}))
        << "in the scrolled content where it was let go";
}

TEST(ControlDragCases, AFastRecentThrowGlidesAndASlowOrLateOneDoesNot) {
    struct Case {
        const char* what;
        int32_t distance;
        uint32_t releaseMilliseconds;
        double glideSpeed; // 0: none
    };
    // The move applies what the pointer moved since the press, 5 units more than its distance, in 10 ms.
    const Case cases[] = {
        {"2500 per second, released at once", 20, 0, 2500},
        {"released 99 ms after the move", 20, 99, 2500},
        {"released 100 ms after it", 20, 100, 0},
        {"1100 per second", 6, 0, 1100},
        {"900 per second", 4, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Dragging fresh;
        fresh.Throw(test.distance, 10);
        EXPECT_EQ(fresh.box.GetScrollOffset(), (PointT<double>{0, 5.0 + test.distance}))
            << "the content follows the pointer";
        fresh.bed.application.AdvanceClock(test.releaseMilliseconds);
        fresh.bed.Release({20, 15 - test.distance});
        EXPECT_FALSE(fresh.box.IsGliding(0));
        EXPECT_EQ(fresh.box.IsGliding(1), test.glideSpeed != 0);
        if (test.glideSpeed != 0) {
            EXPECT_DOUBLE_EQ(fresh.box.GetGlideSpeed(1), test.glideSpeed);
        }
    }
}

TEST_F(ControlDragTest, AThrowCoastsForASecondThenSlowsByAThousandPerSecondSquaredToAStop) {
    Throw(20, 10);
    bed.Release({20, -5});
    bed.IdleFor(1000, 100);
    EXPECT_EQ(box.GetGlideSpeed(1), 2500);
    EXPECT_EQ(box.GetScrollOffset().y, 25 + 2500);
    bed.Idle(100);
    // The step that lowers the speed to 2400 still moves 250 units, as a step moves at the speed
    // it begins with. That is why eleven steps, not ten, count at full speed below.
    EXPECT_EQ(box.GetGlideSpeed(1), 2400);
    bed.IdleFor(2300, 100);
    EXPECT_EQ(box.GetGlideSpeed(1), 100);
    EXPECT_TRUE(box.IsGliding(1));
    bed.Idle(100);
    EXPECT_FALSE(box.IsGliding(1));
    // 250 a step for 11 steps, then 240, 230, ... 10.
    EXPECT_EQ(box.GetScrollOffset().y, 25 + 2750 + 3000);
    bed.IdleFor(500, 100);
    EXPECT_EQ(box.GetScrollOffset().y, 25 + 2750 + 3000);

    // Brings the pointer back from y -5, so the second throw starts from the same place as the
    // first.
    bed.Move({20, 20});
    Throw(20, 10);
    bed.Release({20, -5});
    bed.Idle(50);
    bed.Press({20, 20});
    EXPECT_FALSE(box.IsGliding(1)) << "a press stops the glide of a throw";
    bed.Release({20, 20});
}

// The part of a step that rounding leaves is carried into the next: at 15 units a second a glide moves 15
// units in a second however far apart the idle passes come, also when each pass alone moves less than half a
// unit.
TEST(ControlDragCases, AGlideKeepsItsSpeedWhateverThePaceOfTheIdlePasses) {
    struct Case {
        uint32_t step;
        uint32_t passes;
        double moved;
    };
    // 30 passes of 33 ms come to 14.85 units and 30 of 34 ms to 15.3, and both round to 15. Passes
    // of 10 ms move 0.15 each, so three of them reach 0.45 and show nothing yet.
    const Case cases[] = {{10, 100, 15}, {33, 30, 15}, {34, 30, 15}, {100, 10, 15}, {250, 4, 15}, {10, 3, 0}};
    for (const Case& test : cases) {
        Dragging fresh;
        fresh.main.StartGlide(0, 15, 1000, 0, RCPtr<LControl>());
        fresh.bed.IdleFor(test.step * test.passes, test.step);
        EXPECT_EQ(fresh.main.GetScrollOffset().x, test.moved) << test.step;
        EXPECT_TRUE(fresh.main.IsGliding(0));
        EXPECT_EQ(fresh.main.StopGlide(0), S_OK);
        EXPECT_EQ(fresh.main.StopGlide(0), 1) << "not gliding any more";
    }
}

TEST_F(ControlDragTest, AfterAResyncTheNextMoveAppliesOnlyWhatThePointerMovedSince) {
    Throw(5, 10);
    EXPECT_EQ(box.GetScrollOffset().y, 10);
    box.ResyncDragMove();
    bed.application.AdvanceClock(10);
    // The pointer was at y 10 when the drag was resynced, so going to 8 adds 2 to the offset of
    // 10. Counted from the press at y 20, it would add 12.
    bed.Move({20, 8});
    EXPECT_EQ(box.GetScrollOffset().y, 12);
    bed.Release({20, 8});

    // Mode 6 scrolled only the content, so the box is still at x 10. The move to 30 takes it to
    // 20, and the 5 units after the resyncs to 25.
    Grab(2, 0x03);
    bed.Move({30, 20});
    box.ResyncDragMove();
    box.ResyncDragMove();
    bed.Move({35, 20});
    EXPECT_EQ(box.GetRect().x, 25) << "a second resync without a move changes nothing";
    bed.Release({35, 20});
}

} // namespace
} // namespace OV
