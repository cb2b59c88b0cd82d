/*
 * Lays out controls built from a skin and compares their rectangles, result codes and window calls
 * with values worked out by hand. The fixture first sets a text measurer, a default font and a
 * root window, since the layout of the controls made later draws on them. Single rule sets go
 * through ComputeLayoutRect and size limits through the Apply calls; whole trees are then changed
 * by text, rectangle, visibility and scrolling, and at the end size passes both ways between a
 * window and its root control. Looks, shared parts and inherited fonts are checked in between.
 */
#include "ControlTestBed.h"
#include "LayoutSkin.h"

#include "OVFramework/ControlBase/LayoutEngine.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"
#include "tests/Support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace OV {
namespace {

using Layout = LLayoutDescriptor;

// Compares whole strings, so a call must match with its arguments; the order and number of calls
// play no part.
bool Called(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

std::string Text(const RectT<double>& rect) {
    return std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " + std::to_string(rect.width) + ", " +
           std::to_string(rect.height);
}

// The layout skin in the tests' application, whose first root window is the bed's window and which
// measures text with the recording renderer (7 pixels a character, lines of 13).
class LayoutTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so measurer and bed exist here. Font and root
    // window are in place before a test makes its first control.
    LayoutTest() {
        SetApplicationMeasurementRenderer(measurer);
        bed.application.defaultFont = LFont::Create(u"Arial", 8.25f, 0);
        bed.application.rootWindows.push_back(bed.window.Get());
    }
    // The measurement renderer is set for the whole process. Left in place, it would reach tests
    // without this fixture, such as ProgramSkinLayoutTest, whose label heights count on text that
    // measures nothing.
    ~LayoutTest() override { SetApplicationMeasurementRenderer(nullptr); }

    RCPtr<TestSupport::RecordingRenderer> measurer = TestSupport::RecordingRenderer::Create();
    ControlTestBed bed{kLayoutSkin};
};

// Each row fills fresh rules, and an axis it leaves alone keeps the defaults: position 0, width
// 16, height 40. A size rule that refers to a frame or sibling names the far edge, not a length.
// The size is the distance from the position to that edge, divided by the share of the control
// that the anchor leaves on that side.
TEST_F(LayoutTest, TheEnginePlacesEachAxisFromItsRules) {
    const RCPtr<TestControl> panel = bed.Make(u"panel");
    ASSERT_TRUE(panel);
    const RCPtr<TestControl> scrolled = bed.Make(u"panel");
    scrolled->SetScrollOffset({0, 30});

    // The parent is a raw pointer, so panel and scrolled must outlive the rows; null stands for a
    // control at the top.
    struct Row {
        const char* name;
        std::function<void(Layout&)> rules;
        const TestControl* parent;
        RectT<double> expected;
    };
    const auto self = [](Layout& rules, double width, double height) {
        rules.xSize = {Layout::kSizeFixed, {}, 0, width};
        rules.ySize = {Layout::kSizeFixed, {}, 0, height};
    };
    const std::vector<Row> rows = {
        {"the progress bar: the Y position is its bottom edge",
         [&](Layout& r) {
             r.xPosition = {0, Layout::kPositionFrame0, u"Parent", 0.05f, 0};
             // Anchor 1 makes this the bottom edge: 0.85 of 311 is 264.35, less the height 50
             // gives 214.35. The edges round to 214 and 264, so the height stays 50.
             r.yPosition = {1, Layout::kPositionFrame0, u"Parent", 0.85f, 0};
             self(r, 360, 50);
         },
         panel.Get(),
         {20, 214, 360, 50}},
        {"client width from the left edge",
         [&](Layout& r) {
             r.xSize = {Layout::kSizeFrame1, u"Client", 1, 0};
         },
         panel.Get(),
         {0, 0, 400, 40}},
        {"client width about the centre",
         [&](Layout& r) {
             // The centre lies at 200 and the far edge at 400. Half the width fills these 200
             // pixels, so the whole is 400 and the left edge comes to 0.
             r.xPosition = {0.5f, Layout::kPositionFrame1, u"Client", 0.5f, 0};
             r.xSize = {Layout::kSizeFrame1, u"Client", 1, 0};
         },
         panel.Get(),
         {0, 0, 400, 40}},
        {"the far side before the position gives no width",
         [&](Layout& r) {
             // The far edge is at 50, before the position at 100; the difference of -50 is taken
             // as 0 and the position stays.
             r.xPosition.absolute = 100;
             r.xSize = {Layout::kSizeFrame1, u"Client", 0, 50};
         },
         panel.Get(),
         {100, 0, 0, 40}},
        {"a missing sibling is 0 wide at 0",
         [&](Layout& r) {
             r.xPosition.absolute = 30;
             r.xSize = {Layout::kSizeSibling, u"nobody", 1, 0};
         },
         panel.Get(),
         {30, 0, 0, 40}},
        {"a missing sibling with anchor 1: the distance back to 0",
         [&](Layout& r) {
             // The position is the right edge here, so the 30 pixels between it and the missing
             // sibling at 0 become the width.
             r.xPosition = {1, Layout::kPositionFrame1, u"Client", 0, 30};
             r.xSize = {Layout::kSizeSibling, u"nobody", 1, 0};
         },
         panel.Get(),
         {0, 0, 30, 40}},
        {"a negative fixed width is none", [&](Layout& r) { self(r, -5, 10); }, panel.Get(), {0, 0, 0, 10}},
        {"right of a named sibling",
         [&](Layout& r) {
             // Relative 1 means the sibling's far side: left starts at 10 and is 50 wide, which
             // gives 60.
             r.xPosition = {0, Layout::kPositionSibling, u"left", 1, 0};
         },
         panel.Get(),
         {60, 0, 16, 40}},
        {"docked: the scroll is added",
         [&](Layout& r) {
             r.yDocked = true;
             r.yPosition.absolute = 10;
         },
         scrolled.Get(),
         {0, 40, 16, 40}},
        {"a docked sibling is taken less the scroll",
         [&](Layout& r) {
             // pinned is docked and stands at 130 under the scroll of 30. Taking the scroll off
             // again gives 100, so an undocked control does not inherit the movement of the docked
             // one it refers to.
             r.yPosition = {0, Layout::kPositionSibling, u"pinned", 0, 0};
         },
         scrolled.Get(),
         {0, 100, 16, 40}},
        {"without parent, frame 0 is the outer rectangle",
         [&](Layout& r) {
             r.xPosition = {0, Layout::kPositionFrame0, u"Screen", 0, 0};
             r.yPosition = {0, Layout::kPositionFrame0, u"Screen", 0, 0};
             self(r, 400, 311);
         },
         nullptr,
         {-100, -50, 400, 311}},
        {"without parent, a name is the reference point",
         [&](Layout& r) {
             // With no parent there are no siblings to look up, so the name resolves to the
             // reference point 7, 9 passed below: 7 plus 5 is 12.
             r.xPosition = {0, Layout::kPositionSibling, u"any", 0, 5};
         },
         nullptr,
         {12, 0, 16, 40}},
    };
    for (const Row& row : rows) {
        const RCPtr<Layout> rules = Layout::Create();
        row.rules(*rules);
        RectT<double> rect;
        EXPECT_EQ(
            ComputeLayoutRect(rules.Get(), row.parent, {-100, -50, 1920, 1080}, {400, 311}, {7, 9}, rect),
            S_OK);
        EXPECT_EQ(rect, row.expected) << row.name << ": " << Text(rect);
    }
    RectT<double> rect;
    EXPECT_EQ(ComputeLayoutRect(nullptr, panel.Get(), {}, {}, {}, rect), E_INVALIDARG);

    // Each edge rounds on its own, half away from zero: the far edge of -0.5 + 2.0 is 2.
    RectT<double> rounded{10.5, -0.5, 3.2, 2.0};
    // On X the edges 10.5 and 13.7 become 11 and 14, so the width is 3. Rounding edges instead of
    // lengths keeps neighbours that share an edge from gapping or overlapping.
    rounded.RoundToPixels();
    EXPECT_EQ(rounded, (RectT<double>{11, -1, 3, 3}));
}

// The limits change position and size in place and answer 1 when they changed something, 0 when
// the proposal stands and a failure code when a rule cannot be met. A failure on one axis does not
// stop the other.
TEST_F(LayoutTest, MinimumAndMaximumSizes) {
    struct Row {
        const char* name;
        const char16_t* control;
        std::function<void(LControl&)> setUp;
        bool maximum;
        RectT<double> proposed;
        OVRESULT result;
        RectT<double> expected;
    };
    // The inner lambda captures by value because these arguments are gone by the time a row runs
    // it.
    const auto text = [](const char16_t* label, int32_t overflowX, int32_t overflowY) {
        return [=](LControl& control) {
            control.SetText(label, false);
            control.GetLayout()->textOverflowX = overflowX;
            control.GetLayout()->textOverflowY = overflowY;
        };
    };
    // Ten characters measure 70 pixels, and the expected 78 leaves 8 for what lies around the
    // text; three lines of 13 make 39.
    const std::vector<Row> rows = {
        {"the children with the border of the look",
         u"box",
         nullptr,
         false,
         {5, 5, 10, 10},
         1,
         {5, 5, 106, 49}},
        {"a named minimum the anchor cannot reach fails; Y still grows",
         u"anchored",
         nullptr,
         false,
         {0, 0, 10, 10},
         E_FAIL,
         {0, 0, 10, 50}},
        {"an expanding label is as wide as its text",
         u"label",
         text(u"ABCDEFGHIJ", Layout::kExpand, 0),
         false,
         {0, 0, 20, 10},
         1,
         {0, 0, 78, 10}},
        {"an expanding label is as high as its lines",
         u"label",
         text(u"a\nb\nc", 0, Layout::kExpand),
         false,
         {0, 0, 20, 10},
         1,
         {0, 0, 20, 39}},
        {"a text box that does not grow with the control sets no limit",
         u"fixedLabel",
         text(u"ABCDEFGHIJ", Layout::kExpand, Layout::kExpand),
         false,
         {0, 0, 20, 10},
         0,
         {0, 0, 20, 10}},
        {"a maximum of 0 is none", u"label", nullptr, true, {0, 0, 120, 10}, 0, {0, 0, 120, 10}},
        {"a maximum with anchor 1 keeps the right edge",
         u"label",
         [](LControl& control) {
             control.GetLayout()->xMaximum.absolute = 100;
             // With the right edge as anchor, cutting 120 to 100 moves the left edge from 0 to 20
             // and the right edge stays at 120.
             control.GetLayout()->xPosition.anchor = 1;
         },
         true,
         {0, 0, 120, 10},
         1,
         {20, 0, 100, 10}},
    };
    for (const Row& row : rows) {
        // A control of its own for each row keeps text and rules set for one row out of the next.
        const RCPtr<TestControl> control = bed.Make(row.control);
        ASSERT_TRUE(control) << row.name;
        if (row.setUp)
            row.setUp(*control);
        PointT<double> position{row.proposed.x, row.proposed.y};
        PointT<double> size{row.proposed.width, row.proposed.height};
        EXPECT_EQ(row.maximum ? control->ApplyMaximumSize(position, size)
                              : control->ApplyMinimumSize(position, size),
                  row.result)
            << row.name;
        const RectT<double> result{position.x, position.y, size.x, size.y};
        EXPECT_EQ(result, row.expected) << row.name << ": " << Text(result);
    }
}

// The text needs 78 pixels but the maximum allows 50, so growth stops there and wrapping is
// switched on. The height stays 10 because X alone is set to expand.
TEST_F(LayoutTest, AnExpandingLabelUnderItsMaximumWraps) {
    const RCPtr<TestControl> label = bed.Make(u"label");
    label->SetText(u"ABCDEFGHIJ", false);
    label->GetLayout()->textOverflowX = Layout::kExpand;
    label->GetLayout()->xMaximum.absolute = 50;
    const RCPtr<LFontText>& text = label->GetLook(0)->GetLabel();
    EXPECT_FALSE(text->GetWrap());
    PointT<double> position;
    PointT<double> size{20, 10};
    EXPECT_EQ(label->ApplyMinimumSize(position, size), 1);
    EXPECT_EQ(size, (PointT<double>{50, 10}));
    EXPECT_TRUE(text->GetWrap());
}

TEST_F(LayoutTest, SetTextRelaysOutALabelThatGrowsWithItsTextAndSetLayoutRulesTellsAChange) {
    ASSERT_EQ(bed.window->SetRootControlByName(u"label"), S_OK);
    const RCPtr<LControl> label = bed.window->GetRootControl();
    const Layout::PositionRule origin{0, Layout::kPositionFrame1, {}, 0, 0};
    // The fixed 20 by 10 is the starting size; the expanding text then lifts the width to 78.
    label->SetLayoutRules(origin, {Layout::kSizeFixed, {}, 0, 20}, origin, {Layout::kSizeFixed, {}, 0, 10},
                          false, false);
    label->GetLayout()->textOverflowX = Layout::kExpand;
    EXPECT_TRUE(label->SetText(u"ABCDEFGHIJ", true));
    EXPECT_EQ(label->GetRect(), (RectT<double>{0, 0, 78, 10}));
    EXPECT_FALSE(label->SetText(u"ABCDEFGHIJ", true));
    EXPECT_FALSE(label->IsLabelTextTooWide());
    // With clipping the width no longer follows the text, so the eleventh character makes the
    // label too narrow.
    label->GetLayout()->textOverflowX = Layout::kClip;
    EXPECT_TRUE(label->SetText(u"ABCDEFGHIJK", true));
    EXPECT_TRUE(label->IsLabelTextTooWide());

    const RCPtr<TestControl> panel = bed.Make(u"panel");
    TestControl& left = ControlTestBed::Child(panel, u"left");
    const Layout& rules = *left.GetLayout();
    // Handing a control its own rules with the same docking is no change, and left keeps the
    // lowest place in the Z order.
    EXPECT_FALSE(
        left.SetLayoutRules(rules.xPosition, rules.xSize, rules.yPosition, rules.ySize, false, false));
    EXPECT_EQ(panel->IndexOfChild(&left, LControl::kZOrder), 0);
    // A docked control goes above the undocked ones.
    EXPECT_TRUE(left.SetLayoutRules(rules.xPosition, rules.xSize, rules.yPosition, rules.ySize, true, false));
    EXPECT_GT(panel->IndexOfChild(&left, LControl::kZOrder),
              panel->IndexOfChild(&ControlTestBed::Child(panel, u"next"), LControl::kZOrder));
    EXPECT_EQ(left.SetAxisLayoutRules(2, rules.xPosition, rules.xSize, false), E_INVALIDARG);
}

// SetRect answers 1 for a rectangle the control already has and S_OK for a new one. A change of
// size is passed on to the children, which the counter in left records.
TEST_F(LayoutTest, SetRect) {
    const RCPtr<TestControl> panel = bed.Make(u"panel");
    TestControl& left = ControlTestBed::Child(panel, u"left");
    const RectT<double> rect = panel->GetRect();
    EXPECT_EQ(panel->SetRect({rect.x, rect.y}, {rect.width, rect.height}), 1);

    EXPECT_EQ(panel->SetRect({0, 0}, {1, 1}), S_OK);
    EXPECT_EQ(left.relayouts, 1);
    // A change of size below rounding noise is stored, but the children are not laid out again.
    EXPECT_EQ(panel->SetRect({0, 0}, {1 + 1e-15, 1}), S_OK);
    // 1e-15 is a few steps of double precision at 1, so the stored width really differs from 1 and
    // can be compared exactly.
    EXPECT_EQ(panel->GetRect().width, 1 + 1e-15);
    EXPECT_EQ(left.relayouts, 1);

    // Later siblings that refer to a moved one follow it, each through the one before.
    EXPECT_EQ(left.SetRect({30, 20}, {50, 30}), S_OK);
    EXPECT_EQ(ControlTestBed::Child(panel, u"next").GetRect().x, 80);
    EXPECT_EQ(ControlTestBed::Child(panel, u"last").GetRect().x, 85);
}

// Siblings placed one after the other close up over one that is hidden, and make room again when it shows.
TEST_F(LayoutTest, LaterSiblingsCloseUpOverAHiddenOne) {
    const RCPtr<TestControl> panel = bed.Make(u"panel");
    TestControl& left = ControlTestBed::Child(panel, u"left");
    const TestControl& next = ControlTestBed::Child(panel, u"next");
    const TestControl& last = ControlTestBed::Child(panel, u"last");
    ASSERT_EQ(next.GetRect().x, 60);
    left.SetVisible(false);
    // next moves to where left begins, 10, instead of where it ends, 60, and last keeps its
    // distance of 5 from next.
    EXPECT_EQ(next.GetRect().x, 10);
    EXPECT_EQ(last.GetRect().x, 15);
    // The hidden control keeps its own rectangle, so the others can return to 60 and 65 when it
    // shows.
    EXPECT_EQ(left.GetRect(), (RectT<double>{10, 20, 50, 30}));
    left.SetVisible(true);
    EXPECT_EQ(next.GetRect().x, 60);
    EXPECT_EQ(last.GetRect().x, 65);
}

// The offset is rounded, half away from zero, before it is compared with the current one. An
// offset that rounds to the same pixels therefore sends no notification.
TEST_F(LayoutTest, ScrollingRoundsTheOffsetAndKeepsDockedChildrenInView) {
    class ScrollCounter : public LNotificationClient {
    public:
        void Receive(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) override {
            ++count;
        }
        int count = 0;
    };
    const RCPtr<TestControl> panel = bed.Make(u"panel");
    const RCPtr<ScrollCounter> counter(new ScrollCounter());
    counter->Subscribe(panel, NID_SCROLL_OFFSET_CHANGE, 0);

    EXPECT_EQ(panel->SetScrollOffset({0.5, -0.5}), (PointT<double>{1, -1}));
    EXPECT_EQ(panel->SetScrollOffset({0.6, -1.4}), (PointT<double>{1, -1}));
    EXPECT_EQ(counter->count, 1);
    // The docked child moves with the offset, from 100 to 99, while the undocked one keeps its 20.
    EXPECT_EQ(ControlTestBed::Child(panel, u"pinned").GetRect().y, 99);
    EXPECT_EQ(ControlTestBed::Child(panel, u"left").GetRect().y, 20);
    EXPECT_EQ(panel->GetContentViewRect(), (RectT<double>{1, -1, 400, 311}));
    counter->UnsubscribeAll();
}

// The weights decide which look is active: with 0 and 1 it is index 1. GetLook gives the active
// look for an index outside the range, where SelectLook refuses it.
TEST_F(LayoutTest, LooksAndTheirWeights) {
    const RCPtr<TestControl> pair = bed.Make(u"pair");
    ASSERT_EQ(pair->GetLookCount(), 2u);
    EXPECT_EQ(pair->GetActiveLookIndex(), 0);
    EXPECT_EQ(pair->SetLookWeight(0, 0, false), S_OK);
    EXPECT_EQ(pair->SetLookWeight(1, 1, false), S_OK);
    EXPECT_EQ(pair->GetLook(5), pair->GetLook(1));
    EXPECT_EQ(pair->GetLook(-1), pair->GetLook(1));
    EXPECT_EQ(pair->GetActiveLookIndex(), 1);

    // A weight above 1 is answered with S_OK both times. With false look 0 still reads 0, while
    // with true look 1 falls from 1 to 0.
    EXPECT_EQ(pair->SetLookWeight(0, 1.5f, false), S_OK);
    EXPECT_EQ(pair->GetLookWeight(0), 0);
    EXPECT_EQ(pair->SetLookWeight(0, 1.5f, true), S_OK);
    EXPECT_EQ(pair->GetLookWeight(1), 0);
    EXPECT_EQ(pair->SelectLook(-1), E_INVALIDARG);
    EXPECT_EQ(pair->SelectLook(2), E_INVALIDARG);
    EXPECT_EQ(pair->SelectLook(0), S_OK);
    EXPECT_EQ(pair->GetActiveLookIndex(), 0);

    // Both looks share the one part of their description.
    const RCPtr<LVisualPart> part = pair->GetLook(0)->GetMainPart();
    ASSERT_TRUE(part);
    EXPECT_EQ(pair->GetLook(1)->GetMainPart(), part);
    EXPECT_EQ(part->GetWidth(), 64);
}

// A look resolves its docked parts against its own size. Parts docked to opposite edges stretch
// between them, other lengths come from the docking or the part's description, and an axis docked
// to neither side is centred.
TEST(LookTest, GeometryAtTheLooksSize) {
    const RCPtr<LVisualPartDescriptor> partDescriptor = LVisualPartDescriptor::Create();
    partDescriptor->width = 40;
    partDescriptor->height = 8;
    // A width of 0 means that none is given, so the part's own 40 applies unless the edges settle
    // it.
    const auto docked = [&](int32_t edges, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t width) {
        RCPtr<LDockedPart> part = LDockedPart::Create();
        part->part = partDescriptor;
        part->edges = edges;
        part->left = left;
        part->top = top;
        part->right = right;
        part->bottom = bottom;
        part->hasWidth = width > 0;
        part->width = width;
        return part;
    };
    const RCPtr<LLookDescriptor> descriptor = LLookDescriptor::Create();
    descriptor->SetClientPart(docked(LDockedPart::kAllEdges, 1, 0, -1, 0, 0));
    // With a width of 10 at the right edge the part starts at 140 - 10 = 130, and its height 8
    // comes from the description.
    descriptor->nonClientParts.Add(docked(LDockedPart::kRight | LDockedPart::kTop, 0, 0, 0, 0, 10));
    // Docked to the top alone, the part is centred across: (140 - 40) / 2 is 50, and the offset
    // moves it down by 2.
    descriptor->nonClientParts.Add(docked(LDockedPart::kTop, 0, 2, 0, 0, 0));
    const RCPtr<LLook> look = LLook::Create(descriptor, false);
    // The answer tells whether the look had this size already, so the first call gives false and
    // the second true.
    EXPECT_FALSE(look->SetSize(140, 31));
    EXPECT_TRUE(look->SetSize(140, 31));
    EXPECT_EQ(look->GetClientRect(), (RectT<int32_t>{1, 0, 138, 31}));
    EXPECT_EQ(look->GetNonClientRect(0), (RectT<int32_t>{130, 0, 10, 8}));
    EXPECT_EQ(look->GetNonClientRect(1), (RectT<int32_t>{50, 2, 40, 8}));
    EXPECT_FALSE(look->GetLabel());

    // Offsets beyond the look leave an empty client area inside it.
    descriptor->SetClientPart(docked(LDockedPart::kAllEdges, 200, 50, 0, 0, 0));
    // A client area from 200, 50 to 140, 31 would have negative lengths; it is held at the far
    // corner of the look instead.
    look->SetDescriptor(descriptor, false);
    EXPECT_EQ(look->GetClientRect(), (RectT<int32_t>{140, 31, 0, 0}));

    // One part for every look of the description, made again after the last look let it go.
    const RCPtr<LVisualPart> shared = look->GetNonClientPart(0);
    EXPECT_EQ(shared, look->GetNonClientPart(1));
    EXPECT_EQ(shared->GetReferenceCount(), 5); // the cache, the main part, both slots and this test
}

// The description keeps a reference of its own, counted as internal, so a part with one other
// holder has 2 references, 1 of them internal.
TEST(LookTest, APartGoesWithItsLastLookAndIsMadeAgain) {
    const RCPtr<LVisualPartDescriptor> descriptor = LVisualPartDescriptor::Create();
    descriptor->width = 3;
    RCPtr<LVisualPart> part = descriptor->GetVisualPart();
    EXPECT_EQ(part->GetReferenceCount(), 2);
    EXPECT_EQ(part->GetInternalReferenceCount(), 1);
    part = nullptr;
    part = descriptor->GetVisualPart();
    EXPECT_EQ(part->GetReferenceCount(), 2);
    EXPECT_EQ(part->GetWidth(), 3);
    // A description that goes first leaves the part to its holders.
    const RCPtr<LVisualPartDescriptor> other = LVisualPartDescriptor::Create();
    RCPtr<LVisualPart> orphan = other->GetVisualPart();
    // Clearing the last reference ends the description, which gives up its internal one: the
    // part's count falls from 2 to 1.
    const_cast<RCPtr<LVisualPartDescriptor>&>(other) = nullptr;
    EXPECT_EQ(orphan->GetReferenceCount(), 1);
    EXPECT_EQ(orphan->GetInternalReferenceCount(), 0);
}

// Fonts made separately from the same arguments compare equal, and the comparisons here rest on
// that.
TEST_F(LayoutTest, FontsFollowTheirBase) {
    const RCPtr<TestControl> fonts = bed.Make(u"fonts");
    ASSERT_TRUE(fonts);
    const RCPtr<LFont> verdana = LFont::Create(u"Verdana", 10, 0);
    EXPECT_EQ(fonts->GetFont(), verdana);

    struct Row {
        const char16_t* child;
        RCPtr<LFont> before;
        RCPtr<LFont> after;
    };
    // half has the factor 1.5: 10 gives 15, and after the parent's change 12 gives 18. The
    // parent's name and third argument come along, while own and plain do not depend on the
    // parent.
    const std::vector<Row> rows = {
        {u"same", verdana, LFont::Create(u"Tahoma", 12, 2)},
        // The factor stays a factor when the parent's font changes.
        {u"half", LFont::Create(u"Verdana", 15, 0), LFont::Create(u"Tahoma", 18, 2)},
        {u"own", LFont::Create(u"Courier", 9, 1), LFont::Create(u"Courier", 9, 1)},
        // The base font itself when nothing differs from it.
        {u"plain", bed.application.defaultFont, bed.application.defaultFont},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ControlTestBed::Child(fonts, row.child).GetFont(), row.before)
            << WString(row.child).ToUTF8().GetBuffer();
    EXPECT_EQ(fonts->SetFont(LFont::Create(u"Tahoma", 12, 2)), S_OK);
    // An equal font is answered with 1, for no change.
    EXPECT_EQ(fonts->SetFont(LFont::Create(u"Tahoma", 12, 2)), 1);
    for (const Row& row : rows)
        EXPECT_EQ(ControlTestBed::Child(fonts, row.child).GetFont(), row.after)
            << WString(row.child).ToUTF8().GetBuffer();
    EXPECT_EQ(fonts->SetFont(RCPtr<LFont>()), E_INVALIDARG);
}

// This test stands outside the fixture and sets no measurer, so the labels that grow with their
// text are only as high as their gap of 6: they follow at 88, 94, 100 and 106.
TEST(ProgramSkinLayoutTest, TheFirstSkinLaysOutInTheWindow) {
    ControlTestBed bed;
    bed.application.rootWindows.push_back(bed.window.Get());
    ASSERT_EQ(bed.factory->LoadStringsAndSkins(u"::", 0x0409), S_OK);
    // The window sits at 100, 50 on the screen, so the corner of this area is -100, -50 as seen
    // from the window. That is where the control stands before it joins the window.
    bed.application.workArea = {0, 0, 1920, 1080};
    const RCPtr<TestControl> main = bed.Make(u"mainControl");
    ASSERT_TRUE(main);
    // Frame 0 of a control without window is the screen.
    EXPECT_EQ(main->GetRect(), (RectT<double>{-100, -50, 400, 311}));

    // Earlier calls are dropped so that the loop sees those of SetRootControl alone. The window
    // already measures 400 by 311, so none of them may begin with SetClientRect.
    bed.services.TakeCalls();
    ASSERT_EQ(bed.window->SetRootControl(main), S_OK);
    EXPECT_EQ(main->GetRect(), (RectT<double>{0, 0, 400, 311}));
    for (const std::string& call : bed.services.TakeCalls())
        EXPECT_EQ(call.rfind("SetClientRect", 0), std::string::npos) << call;

    // Worked out by hand from the skin: positions relative to the parent's whole area, less the client
    // origin of the parent's look (none: the progress bar's track is one part, border and all). The
    // messages stand one below the other, each as high as its text and the gap below it; this bed measures
    // no text, so the gap is all.
    const std::vector<std::pair<const char16_t*, RectT<double>>> rows = {
        {u"mainMenu", {0, 0, 400, 24}},
        {u"labelDeviceInformation", {20, 88, 360, 6}},
        {u"labelFirmwareFileInformation", {20, 94, 360, 6}},
        {u"labelDeviceFirmwareVersion", {20, 34, 360, 18}},
        {u"labelFileFirmwareVersion", {20, 52, 360, 16}},
        {u"labelUpdateProcessInformation", {20, 100, 360, 6}},
        {u"labelDeviceCannotUpdateError", {20, 106, 360, 6}},
        {u"progressBar", {20, 214, 360, 50}},
        {u"buttonUpdateFirmware", {20, 270, 170, 30}},
        {u"buttonScanForDevice", {20, 270, 170, 30}},
        {u"buttonManualDeviceReadyForUpdateButton", {20, 270, 170, 30}},
        {u"buttonReinitialize", {20, 270, 170, 30}},
        {u"buttonExit", {210, 270, 170, 30}},
    };
    for (const auto& [name, rect] : rows)
        EXPECT_EQ(ControlTestBed::Child(main, name).GetRect(), rect) << WString(name).ToUTF8().GetBuffer();
    const RCPtr<LControl> bar = main->FindChildByName(u"progressBar");
    EXPECT_EQ(bar->GetClientRect(-1), (RectT<double>{0, 0, 360, 50}));
    const std::vector<std::pair<const char16_t*, RectT<double>>> barRows = {
        {u"activeOverlay", {2, 2, 0, 46}},
        {u"percentCompleteLabel", {130, 4, 50, 20}},
        {u"labelPercentComplete", {179, 4, 50, 20}},
        {u"timeRemainingLabel", {10, 26, 340, 20}},
    };
    for (const auto& [name, rect] : barRows)
        EXPECT_EQ(ControlTestBed::Child(bar, name).GetRect(), rect) << WString(name).ToUTF8().GetBuffer();
    EXPECT_EQ(main->GetLook(-1)->GetClientRect(), (RectT<int32_t>{0, 0, 400, 311}));

    // The window can only be the size of the skin.
    int32_t width = 500;
    int32_t height = 400;
    // The size is corrected in place, so the second call gets one that fits and answers 0.
    EXPECT_EQ(bed.window->ConstrainSize(width, height), 1);
    EXPECT_EQ(PointT<int32_t>({width, height}), (PointT<int32_t>{400, 311}));
    EXPECT_EQ(bed.window->ConstrainSize(width, height), 0);

    // A change of skin keeps the window where it is.
    EXPECT_EQ(bed.factory->ApplySkinToControl(main), S_OK);
    EXPECT_EQ(main->GetRect(), (RectT<double>{0, 0, 400, 311}));
    EXPECT_EQ(bed.window->GetScreenRect(), (RectT<int32_t>{100, 50, 400, 311}));

    EXPECT_EQ(bed.window->SetRootControl(RCPtr<LControl>()), S_OK);
    EXPECT_EQ(bed.window->ConstrainSize(width, height), E_FAIL);
}

// Size passes both ways: a size message to the window lays out its root control again, and a fixed
// size in that control's rules resizes the window.
TEST_F(LayoutTest, TheRootControlFollowsTheWindowAndMovesIt) {
    ASSERT_EQ(bed.window->SetRootControlByName(u"panel"), S_OK);
    const RCPtr<LControl> panel = bed.window->GetRootControl();
    EXPECT_EQ(panel->GetRect(), (RectT<double>{0, 0, 400, 311}));

    bed.services.clientRect = {0, 0, 640, 480};
    bed.window->OnWindowSize(640, 480);
    EXPECT_EQ(panel->GetRect(), (RectT<double>{0, 0, 640, 480}));

    bed.services.TakeCalls();
    EXPECT_TRUE(panel->SetText(u"Title", false));
    EXPECT_TRUE(Called(bed.services.TakeCalls(), "SetTitle(Title)"));
    const Layout& rules = *panel->GetLayout();
    // Axis 0 is X, so the width alone becomes 300; the corner 100, 50 and the height 480 stay in
    // the call expected next.
    EXPECT_EQ(panel->SetAxisLayoutRules(0, rules.xPosition, {Layout::kSizeFixed, {}, 0, 300}, false), 1);
    EXPECT_TRUE(Called(bed.services.TakeCalls(), "SetClientRect(100, 50, 300, 480)"));
    EXPECT_EQ(bed.window->GetScreenRect(), (RectT<int32_t>{100, 50, 300, 480}));
}

TEST_F(LayoutTest, ATopLevelControlWithoutWindowIsNotLaidOut) {
    // The list is emptied before the control is made, because the fixture put the bed's window
    // there and layout would use it as the reference.
    bed.application.rootWindows.clear();
    const RCPtr<TestControl> panel = bed.Make(u"panel");
    EXPECT_EQ(panel->ApplyLayout(), E_FAIL);
    EXPECT_EQ(panel->GetRect(), (RectT<double>{}));
    // The bounds of the children can be had although the panel itself has no rectangle.
    EXPECT_EQ(panel->GetChildrenBounds(), (RectT<int32_t>{10, 0, 60, 50}));
    const RCPtr<TestControl> label = bed.Make(u"label");
    EXPECT_EQ(label->GetChildrenBounds(), (RectT<int32_t>{}));
}

} // namespace
} // namespace OV
