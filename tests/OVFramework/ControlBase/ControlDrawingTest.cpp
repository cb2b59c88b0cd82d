/*
 * Skins are painted into a recording renderer, and the tests compare which controls drew, in what
 * order, where and under which clip. Each probe control writes a line from its drawing hook into
 * the fixture's list, and Paint empties that list, wraps the window's paint in a render pass and
 * returns what was written. Repaint requests take another way: they end as calls in the fake
 * services' log, which Invalidated reads and empties. Show has to come first in a test, because
 * the other helpers work on the current root control. The last tests use the same trees to find
 * the control under a point and the one that takes a drop.
 */
#include "ControlTestBed.h"

#include "tests/Support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace OV {
namespace {

// A panel whose look frames its client area (2, 3, 396, 305): a plain child and a transparent one over it, a
// child docked on one axis and one docked on both reaching above the client area, two controls that do not
// clip on layer 5 and a tool tip on layer 9999 reaching out of the panel. Beside it a control with two
// looks.
constexpr char kDrawingSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <Colorizers>
    <Colorizer Name="Ink" ColorType="SolidFill" Color="0xFF000000"/>
    <Colorizer Name="Clear" ColorType="SolidFill" Color="0x00000000"/>
  </Colorizers>
  <Parts>
    <Part Name="Fill" Width="64" Height="64" ResizeType="Tile" ColorizerName="Ink" ColorizerAlphaMod="1"/>
    <Part Name="Glass" Width="64" Height="64" ResizeType="Tile" ColorizerName="Clear" ColorizerAlphaMod="1"/>
  </Parts>
  <Looks>
    <Look Name="Framed"><ClientPart Name="Fill" OffsetLeft="2" OffsetTop="3" OffsetRight="-2" OffsetBottom="-3"/></Look>
    <Look Name="Plain"><ClientPart Name="Fill" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
    <Look Name="Glass"><ClientPart Name="Glass" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
  </Looks>
  <LookLists>
    <LookList Name="Framed" NumLooks="1"><Look Name="Framed" Index="0"/></LookList>
    <LookList Name="Plain" NumLooks="1"><Look Name="Plain" Index="0"/></LookList>
    <LookList Name="Glass" NumLooks="1"><Look Name="Glass" Index="0"/></LookList>
    <LookList Name="Pair" NumLooks="2"><Look Name="Plain" Index="0"/><Look Name="Plain" Index="1"/></LookList>
  </LookLists>
  <Skins>
    <Skin Name="drawing">
      <SubControl Name="panel" Class="Test.Probe" XPositionToControl="Screen" YPositionToControl="Screen" XSizeToControl="Self" XSizeAbs="400" YSizeToControl="Self" YSizeAbs="311">
        <Skin Name="panel" LookList="Framed"/>
        <SubControl Name="a" Class="Test.Probe" XPositionAbs="10" YPositionAbs="20" XSizeAbs="50" YSizeAbs="30">
          <Skin Name="a" LookList="Plain"/>
          <SubControl Name="a1" Class="Test.Probe" XSizeAbs="10" YSizeAbs="10"><Skin Name="a1" LookList="Plain"/></SubControl>
        </SubControl>
        <SubControl Name="glass" Class="Test.Probe" XPositionAbs="10" YPositionAbs="20" XSizeAbs="50" YSizeAbs="30"><Skin Name="glass" LookList="Glass"/></SubControl>
        <SubControl Name="b" Class="Test.Probe" XIsDocked="True" XPositionAbs="100" YPositionAbs="-3" XSizeAbs="50" YSizeAbs="30"><Skin Name="b" LookList="Plain"/></SubControl>
        <SubControl Name="c" Class="Test.Probe" XIsDocked="True" YIsDocked="True" XPositionAbs="300" YPositionAbs="-3" XSizeAbs="50" YSizeAbs="30"><Skin Name="c" LookList="Plain"/></SubControl>
        <SubControl Name="tip" Class="Test.Probe" ClipToParent="False" Z_Order="9999" XPositionAbs="380" YPositionAbs="290" XSizeAbs="60" YSizeAbs="40">
          <Skin Name="tip" LookList="Plain"/>
          <SubControl Name="tipText" Class="Test.Probe" XSizeAbs="60" YSizeAbs="40"><Skin Name="tipText" LookList="Plain"/></SubControl>
        </SubControl>
        <SubControl Name="low1" Class="Test.Probe" ClipToParent="False" Z_Order="5" XPositionAbs="200" YPositionAbs="100" XSizeAbs="20" YSizeAbs="20"><Skin Name="low1" LookList="Plain"/></SubControl>
        <SubControl Name="low2" Class="Test.Probe" ClipToParent="False" Z_Order="5" XPositionAbs="210" YPositionAbs="100" XSizeAbs="20" YSizeAbs="20"><Skin Name="low2" LookList="Plain"/></SubControl>
      </SubControl>
      <SubControl Name="fade" Class="Test.Probe" XPositionToControl="Screen" YPositionToControl="Screen" XSizeToControl="Self" XSizeAbs="100" YSizeToControl="Self" YSizeAbs="100">
        <Skin Name="fade" LookList="Pair"/>
        <SubControl Name="inner" Class="Test.Probe" XSizeAbs="10" YSizeAbs="10"><Skin Name="inner" LookList="Plain"/></SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>)";

std::string Text(const RectT<double>& rect) {
    char text[96];
    // %g leaves out the decimals of whole numbers, so the expected strings can be written as (0,
    // 3, 50, 27).
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", rect.x, rect.y, rect.width, rect.height);
    return text;
}

// A control that writes, whenever its hooks run, its name, the renderer's translation and clip.
class ProbeControl : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<ProbeControl>(out, parent, descriptor);
    }
    OVRESULT DrawUnderChildren(LRenderer& renderer) override {
        // The clip is read in the control's own coordinates, after the translation. A control at y
        // 0 whose clip starts at y 3 is therefore cut three units below its own top.
        const RenderState& state = renderer.GetCurrentRenderContext()->GetCurrentState();
        probes->push_back(std::string(GetName().ToUTF8().GetBuffer()) + " at (" +
                          std::to_string(static_cast<int>(state.translation.x)) + ", " +
                          std::to_string(static_cast<int>(state.translation.y)) + ") clip " +
                          Text(state.clipRect));
        return S_OK;
    }
    // Off unless a test turns it on, so that a test can choose which control takes a drop.
    bool AcceptsDrop(const RCPtr<LControl>&) override { return acceptsDrops; }
    OVRESULT DrawOverChildren(LRenderer&) override {
        ++overCalls;
        return S_OK;
    }

    // Shared by all probes because the factory creates them and cannot hand them a list. It has to
    // point to one before the first paint, as the drawing hook uses it unchecked.
    static inline std::vector<std::string>* probes = nullptr;
    int overCalls = 0;
    bool acceptsDrops = false;
};

// The numbers are edges, not sizes: {300, 200, 305, 205} is 5 units wide and 5 high.
RectRegion Region(std::initializer_list<RectRegion::Rect> rects) {
    RectRegion region;
    for (const RectRegion::Rect& rect : rects)
        region.AddRect(rect.left, rect.top, rect.right, rect.bottom);
    return region;
}

class ControlDrawing : public testing::Test {
protected:
    ControlDrawing() {
        // The class is registered before a test shows a skin, since showing one creates its probes
        // by this name.
        bed.factory->RegisterControlCreateFunction(u"Test.Probe", &ProbeControl::Create);
        ProbeControl::probes = &probes;
        EXPECT_EQ(renderer->InitRenderContextInfo({0, 0, 400, 311}, nullptr, 1, context), S_OK);
    }
    // The list dies with the fixture, so the shared pointer must not outlive it.
    ~ControlDrawing() override { ProbeControl::probes = nullptr; }

    RCPtr<LControl> Show(const char16_t* name) {
        EXPECT_EQ(bed.window->SetRootControlByName(name), S_OK);
        const RCPtr<LControl> root = bed.window->GetRootControl();
        ControlTestBed::SelectFirstLooks(*root);
        return root;
    }
    // The window's paint of the region; what the hooks saw.
    std::vector<std::string> Paint(const RectRegion& region) {
        // Emptied first, so that the result holds this paint only.
        probes.clear();
        renderer->RenderStart(context);
        bed.window->PaintRegion(region);
        renderer->RenderFinish(context);
        return probes;
    }
    // The rectangles the window asked its OS window to repaint since the last call.
    std::vector<std::string> Invalidated() {
        std::vector<std::string> rects;
        // Taking the calls empties the whole log, so calls of other kinds are dropped as well.
        // Tests use this to forget what showing or hiding a control caused.
        for (const std::string& call : bed.services.TakeCalls()) {
            if (call.rfind("InvalidateRect(", 0) == 0)
                rects.push_back(call.substr(14));
        }
        return rects;
    }
    LControl& Child(const char16_t* name) {
        return *ControlTestBed::Find(*bed.window->GetRootControl(), name);
    }

    std::vector<std::string> probes;
    RCPtr<TestSupport::RecordingRenderer> renderer = TestSupport::RecordingRenderer::Create();
    // The bed is built with the renderer, so the renderer has to be declared before it.
    ControlTestBed bed{kDrawingSkin, renderer};
    RCPtr<LRenderContextInfo> context;
};

TEST_F(ControlDrawing, ChildrenDrawInTheirRunsAndTheUnclippedOnesAboveTheTree) {
    Show(u"panel");
    // Positions add the client origin (2, 3) to those in the skin: \"a\" at (10, 20) draws at (12,
    // 23), and b and c at y -3 draw at 0. The clip of b loses its first 3 units to the client
    // area, but that of c does not. The tip at (382, 293) has 18 units left to the edges at 400
    // and 311, and its text inherits that clip. Although the skin names the tip first, layer 5
    // draws before layer 9999.
    const std::vector<std::string> expected{
        "panel at (0, 0) clip (0, 0, 400, 311)",
        // Runs A and B at the content origin, clipped to the client area, which starts at y 3.
        "a at (12, 23) clip (0, 0, 50, 30)",
        "a1 at (12, 23) clip (0, 0, 10, 10)",
        "glass at (12, 23) clip (0, 0, 50, 30)",
        "b at (102, 0) clip (0, 3, 50, 27)",
        // Run C: docked on both axes, not clipped to the client area.
        "c at (302, 0) clip (0, 0, 50, 30)",
        // Above everything, by Z_Order, equal ones in the order they asked.
        "low1 at (202, 103) clip (0, 0, 20, 20)",
        "low2 at (212, 103) clip (0, 0, 20, 20)",
        "tip at (382, 293) clip (0, 0, 18, 18)",
        "tipText at (382, 293) clip (0, 0, 18, 18)",
    };
    EXPECT_EQ(Paint(Region({{0, 0, 400, 311}})), expected);
}

TEST_F(ControlDrawing, ScrolledContentMovesUnderTheClientAreaWhileDockedChildrenStay) {
    const RCPtr<LControl> panel = Show(u"panel");
    // Ten units of scrolling take \"a\" from y 23 to 13 and b from 0 to -10. The client area still
    // begins at y 3 in the window, which is now 13 in b's own coordinates, so 17 of its 30 units
    // remain.
    panel->SetScrollOffset({0, 10});
    const std::vector<std::string> drawn = Paint(Region({{0, 0, 400, 311}}));
    ASSERT_GE(drawn.size(), 5u);
    EXPECT_EQ(drawn[1], "a at (12, 13) clip (0, 0, 50, 30)");
    // Docked on X only, it scrolls on Y.
    EXPECT_EQ(drawn[4], "b at (102, -10) clip (0, 13, 50, 17)");
    EXPECT_EQ(drawn[5], "c at (302, 0) clip (0, 0, 50, 30)");
}

TEST_F(ControlDrawing, HooksRunOncePerDirtyRectangleAndNothingOutsideTheRegionDraws) {
    const RCPtr<LControl> panel = Show(u"panel");
    // Both rectangles miss the children, the nearest of which starts at (12, 23), so the panel
    // alone draws. The rectangle added last is painted first.
    const std::vector<std::string> expected{"panel at (0, 0) clip (300, 200, 5, 5)",
                                            "panel at (0, 0) clip (0, 0, 5, 5)"};
    EXPECT_EQ(Paint(Region({{0, 0, 5, 5}, {300, 200, 305, 205}})), expected);
    // One call for each rectangle. The fills checked below are 396 x 305, which is the panel's 400
    // x 311 less its frame of 2 and 3 units on each side.
    EXPECT_EQ(dynamic_cast<ProbeControl&>(*panel).overCalls, 2);
    // Nothing but fills of the panel reached the renderer.
    for (const std::string& line : renderer->GetLog())
        EXPECT_TRUE(line.rfind("FillRect", 0) != 0 || line == "FillRect (0, 0, 396, 305) 0xFF000000 blend")
            << line;
}

TEST_F(ControlDrawing, ACrossFadeDrawsTheChildrenOnceUnderEachLook) {
    const RCPtr<LControl> fade = Show(u"fade");
    // With both looks at half weight the control draws twice, and its children are drawn with each
    // look. Its own hook still runs once, so work done there is not doubled by a fade.
    fade->SetLookWeight(0, 0.5f, false);
    fade->SetLookWeight(1, 0.5f, false);
    const std::vector<std::string> expected{"fade at (0, 0) clip (0, 0, 400, 311)",
                                            "inner at (0, 0) clip (0, 0, 10, 10)",
                                            "inner at (0, 0) clip (0, 0, 10, 10)"};
    EXPECT_EQ(Paint(Region({{0, 0, 400, 311}})), expected);
}

TEST_F(ControlDrawing, EachControlDrawsOnlyInItsPassAndListsTheOthers) {
    const RCPtr<LControl> panel = Show(u"panel");
    const RectRegion region = Region({{0, 0, 400, 311}});
    renderer->RenderStart(context);
    {
        const CAutoClip scope(*renderer);
        UnclippedControlList list;
        // The last argument chooses the pass: false for controls that clip to their parent, true
        // for those that do not. A control asked in the wrong pass refuses and leaves the list
        // untouched, so a mix-up cannot draw it twice.
        EXPECT_EQ(panel->Draw(*renderer, region, list, true), E_INVALIDARG);
        EXPECT_EQ(Child(u"tip").Draw(*renderer, region, list, false), E_INVALIDARG);
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(panel->Draw(*renderer, region, list, false), S_OK);
        std::vector<std::string> names;
        for (const RCPtr<LControl>& control : list)
            names.push_back(control->GetName().ToUTF8().GetBuffer());
        // The list comes out ordered by layer. The tip's text is missing from it because it clips
        // to the tip and is drawn along with it.
        EXPECT_EQ(names, (std::vector<std::string>{"low1", "low2", "tip"}));
    }
    renderer->RenderFinish(context);
}

TEST_F(ControlDrawing, APaintUnderWayDrawsNothingAndRepaintsEverythingLater) {
    Show(u"panel");
    bed.services.TakeCalls();
    renderer->RenderStart(context);
    {
        // An open clip scope is what makes the window take a paint to be under way. Drawing now
        // would mix with that state, so the window gives up the region and asks for a full
        // repaint, and nothing is lost.
        const CAutoClip busy(*renderer);
        bed.window->PaintRegion(Region({{0, 0, 400, 311}}));
    }
    renderer->RenderFinish(context);
    EXPECT_TRUE(probes.empty());
    // Showing the panel was already taken out of the log above, so the full repaint found here
    // comes from the refused paint.
    const std::vector<std::string> calls = bed.services.TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "InvalidateAll()"), calls.end());
}

TEST_F(ControlDrawing, TheDirtyRegionCollectsInvalidatedRectanglesAndTheWholeAreaWhenFlagged) {
    Show(u"panel");
    RectRegion collected;
    // Takes away what showing the panel left dirty. Otherwise those rectangles would be counted
    // with the three below.
    bed.window->CollectDirtyRegion(collected);
    bed.window->InvalidateRect({10, 10, 20, 20});
    bed.window->InvalidateRect({390, 300, 50, 50});
    bed.window->InvalidateRect({500, 10, 20, 20});
    collected.Clear();
    bed.window->CollectDirtyRegion(collected);
    RectRegion::Rect bounds;
    ASSERT_TRUE(collected.GetBounds(bounds));
    // InvalidateRect takes a size, while the region holds edges. The second rectangle is cut at
    // the window to (390, 300, 400, 311), and the third, from x 500 on, lies outside and is
    // dropped, which leaves two.
    EXPECT_EQ(bounds, (RectRegion::Rect{10, 10, 400, 311}));
    EXPECT_EQ(collected.GetCount(), 2u);

    RectRegion none;
    bed.window->CollectDirtyRegion(none);
    // Collecting also empties the window's own region, so a second call finds nothing.
    EXPECT_EQ(none.GetCount(), 0u);
    bed.window->SetFullInvalidate(true);
    bed.window->CollectDirtyRegion(none);
    ASSERT_TRUE(none.GetBounds(bounds));
    EXPECT_EQ(bounds, (RectRegion::Rect{0, 0, 400, 311}));
    // The flag gives one rectangle for the whole area, though none was invalidated.
    EXPECT_EQ(none.GetCount(), 1u);
}

TEST_F(ControlDrawing, InvalidationIsClippedByEachParentAndTheClientArea) {
    Show(u"panel");
    Invalidated();
    struct Case {
        const char16_t* control;
        RectT<double> rect;
        bool clip;
        std::vector<std::string> expected;
    };
    // a1 lies at (12, 23) in the window, so its rectangle runs from (-8, -7) to (92, 93). With
    // clipping, its parent \"a\" cuts that to (12, 23, 50, 30); without, only the window does, to
    // (0, 0, 92, 93). The rectangle is not cut to the 10 x 10 of a1 itself. One without width asks
    // for nothing.
    const Case cases[] = {
        {u"a1", {-20, -30, 100, 100}, true, {"(12, 23, 50, 30)"}},
        {u"a1", {-20, -30, 100, 100}, false, {"(0, 0, 92, 93)"}},
        {u"tip", {0, 0, 60, 40}, true, {"(382, 293, 18, 18)"}},
        {u"a", {0, 0, 0, 10}, true, {}},
    };
    for (const Case& test : cases) {
        Child(test.control).InvalidateRect(test.rect, test.clip);
        EXPECT_EQ(Invalidated(), test.expected) << Text(test.rect);
    }
    Child(u"a").SetVisible(false);
    // Hiding the control may ask for a repaint of its own, which must not be taken for an answer
    // to the next call.
    Invalidated();
    Child(u"a").InvalidateRect({0, 0, 50, 30}, true);
    EXPECT_TRUE(Invalidated().empty());
}

TEST_F(ControlDrawing, HidingOrMovingAControlThatDoesNotClipRepaintsOutsideItsParent) {
    Show(u"panel");
    Invalidated();
    LControl& tip = Child(u"tip");
    tip.SetRect({380, 290}, {60, 40});
    // The same position and size again change nothing, so nothing is repainted.
    EXPECT_TRUE(Invalidated().empty());
    // The window is 400 x 311: the part of the tip outside the panel is cut only by the client area.
    tip.SetRect({370, 290}, {60, 40});
    // The old place comes first, then the new one. Moved to x 372, the tip shows 28 units before
    // the edge at 400, where it showed 18 before; if the old place were left out, the tip would
    // stay visible there.
    EXPECT_EQ(Invalidated(), (std::vector<std::string>{"(382, 293, 18, 18)", "(372, 293, 28, 18)"}));
    // Once as itself, once as a control that does not clip.
    tip.SetVisible(false);
    EXPECT_EQ(Invalidated(), (std::vector<std::string>{"(372, 293, 28, 18)", "(372, 293, 28, 18)"}));
}

TEST_F(ControlDrawing, ASizeChangeTooSmallToRelayOutStillRepaints) {
    Show(u"fade");
    LControl& inner = Child(u"inner");
    Invalidated();
    // S_FALSE says that the rectangle was the same already.
    EXPECT_EQ(inner.SetRect({0, 0}, {10, 10}), S_FALSE);
    EXPECT_TRUE(Invalidated().empty());
    // The next size a double holds above 10 is kept: the rules are not applied again, which would snap it
    // back.
    const double taller = std::nextafter(10.0, 11.0);
    EXPECT_EQ(inner.SetRect({0, 0}, {10, taller}), S_OK);
    EXPECT_EQ(inner.GetRect().height, taller);
    // The old and the new rectangle are both repainted. They read alike because the difference in
    // height is far too small to show.
    EXPECT_EQ(Invalidated(), (std::vector<std::string>{"(0, 0, 10, 10)", "(0, 0, 10, 10)"}));
}

TEST_F(ControlDrawing, PointsHitTheTopmostControlThatShowsThere) {
    Show(u"panel");
    // Gives the name of the control hit and the point in that control's own coordinates, or
    // \"none\".
    const auto hit = [&](PointT<int32_t> point) {
        PointT<int32_t> local;
        const RCPtr<LControl> found = bed.window->HitTest(point, local, false);
        return found ? std::string(found->GetName().ToUTF8().GetBuffer()) + " " + std::to_string(local.x) +
                           "," + std::to_string(local.y)
                     : std::string("none");
    };
    struct Case {
        PointT<int32_t> point;
        const char* expected;
    };
    // The second number pair is the point less the control's place in the window: (40, 40) in
    // \"a\" at (12, 23) gives 28,17. At (215, 105) low1 and low2 overlap, and the one drawn later
    // is hit. The point at x 420 lies beyond the window's width of 400 and still finds the tip's
    // text.
    const Case cases[] = {
        {{40, 40}, "a 28,17"}, // the transparent glass over it lets the point through
        {{20, 30}, "a1 8,7"},
        {{100, 100}, "panel 100,100"},
        {{1, 1}, "none"},             // the panel's frame shows nothing
        {{305, 1}, "c 3,1"},          // docked on both axes: outside the client area too
        {{105, 1}, "none"},           // docked on one axis: not outside the client area
        {{215, 105}, "low2 3,2"},     // equal layers: the one above
        {{390, 300}, "tipText 8,7"},  // layer 9999 over the panel
        {{420, 300}, "tipText 38,7"}, // also outside its parent
    };
    for (const Case& test : cases)
        EXPECT_EQ(hit(test.point), test.expected) << test.point.x << ", " << test.point.y;

    {
        // The exclusion lasts as long as the guard. Both points then fall through to the panel, as
        // the glass over them is transparent, and after the block \"a\" is hit again.
        const LControl::HitTestExclusionGuard guard(Child(u"a"));
        // Excluded with everything in it.
        EXPECT_EQ(hit({40, 40}), "panel 40,40");
        EXPECT_EQ(hit({20, 30}), "panel 20,30");
    }
    EXPECT_EQ(hit({40, 40}), "a 28,17");
}

TEST_F(ControlDrawing, TheDropWalkEndsWhenNothingBeneathTakesTheControl) {
    Show(u"panel");
    const RCPtr<LControl> dragged(&Child(u"a1"));
    // The tip's text clips to the tip, which does not clip: beneath the tip lies the tip's text again unless
    // the tip is left out with everything in it.
    LControl& text = Child(u"tipText");
    // No control takes drops yet, so the walk has to come back with nothing instead of circling
    // between the tip and its text.
    EXPECT_FALSE(text.FindDropTarget(dragged, {390, 300}));
    dynamic_cast<ProbeControl&>(Child(u"panel")).acceptsDrops = true;
    // Once the panel accepts, the walk gets past the tip to it.
    EXPECT_EQ(text.FindDropTarget(dragged, {390, 300}).Get(), &Child(u"panel"));
    // The walk leaves controls out only while it runs. A mark left behind would make the tip or
    // the dragged control miss later hits.
    EXPECT_FALSE(Child(u"tip").IsHitTestExcluded());
    EXPECT_FALSE(dragged->IsHitTestExcluded());
}

} // namespace
} // namespace OV
