/*
 * Tests how a control turns its input, enabled and visible flags into one set of condition bits,
 * and what it announces when those bits change. The tests set flags directly and call
 * UpdateConditions, or use setters that update on their own. They then compare the shared log,
 * which holds hooks, notifications and repaints in the order they happened, with the full expected
 * list. The bits before and after a change are read from the control's single conditions
 * parameter, which later updates overwrite.
 */
#include "ConditionsTestBed.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace OV {
namespace {

// Bit 0x400 is enabled and 0x800 is showing. Both are set for the controls of the shown tree
// before a test changes anything.
constexpr int32_t kEnabledShowing = 0x400 | 0x800;

// bed comes first because main is built from it, and main before the references that are looked up
// in it. The references own nothing; they stay valid as long as the tree does.
class ControlConditionsTest : public ::testing::Test {
protected:
    ConditionsTestBed bed;
    RCPtr<LControl> main = bed.ShowMain();
    ConditionsControl& parent = ConditionsTestBed::Find(main, u"parent");
    ConditionsControl& child = ConditionsTestBed::Find(main, u"child");
    ConditionsControl& grandchild = ConditionsTestBed::Find(main, u"grandchild");
    ConditionsControl& sibling = ConditionsTestBed::Find(main, u"sibling");
};

TEST_F(ControlConditionsTest, EachChangeOfTheFlagsGivesItsBitsAndItsNotificationsAfterTheHook) {
    using Names = std::vector<std::string>;
    // Any change of the bits gives at least these two, the hook ahead of the general notification.
    const Names changeOnly = {"child:OnConditionsChanged", "child:NID_CONDITION_CHANGE"};
    const auto with = [&](Names tail) {
        Names all = changeOnly;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    // bits leaves out enabled and showing, which stay set throughout and are added in the loop.
    struct Row {
        const char* what;
        std::function<void(ConditionsControl&)> change;
        int32_t bits;
        Names log;
    };
    // The rows build on each other, so their order matters. Hover has two bits: 0x4 follows the
    // pointer alone, 0x1000 the pointer or the override. From 0x3 the pointer gives 0x3 + 0x4 +
    // 0x1000 = 0x1007; when it leaves under the override only 0x4 goes, leaving 0x1003. The hover
    // notification follows 0x1000, so that step sends just the general one.
    const Row rows[] = {
        {"focus", [](ConditionsControl& c) { c.m_hasFocus = true; }, 0x1,
         with({"child:NID_HAS_FOCUS_CONDITION_CHANGE"})},
        {"focus inside", [](ConditionsControl& c) { c.m_containsFocus = true; }, 0x3,
         with({"child:NID_CONTAINS_FOCUS_CONDITION_CHANGE"})},
        {"pointer over: bits 2 and 12", [](ConditionsControl& c) { c.m_pointerOver = true; }, 0x1007,
         with({"child:NID_HOVER_CONDITION_CHANGE"})},
        {"override while hovered", [](ConditionsControl& c) { c.SetHoverOverride(true); }, 0x1007, {}},
        {"pointer leaves, override keeps the hover", [](ConditionsControl& c) { c.m_pointerOver = false; },
         0x1003, changeOnly},
        {"override off", [](ConditionsControl& c) { c.SetHoverOverride(false); }, 0x3,
         with({"child:NID_HOVER_CONDITION_CHANGE"})},
        {"capture", [](ConditionsControl& c) { c.m_capture = true; }, 0xB,
         with({"child:NID_CAPTURE_CONDITION_CHANGE"})},
        {"left press", [](ConditionsControl& c) { c.m_leftPressed = true; }, 0x1B,
         with({"child:NID_LEFT_DRAG_CONDITION_CHANGE"})},
        {"left drag begins the drag move after the notifications",
         [](ConditionsControl& c) {
             // The drag mode has no bit of its own: 0x1B becomes 0x9B through the drag flag's 0x80
             // alone.
             c.m_dragMode = 1;
             c.m_leftDrag = true;
         },
         0x9B, with({"child:NID_LEFT_DRAG_CONDITION_CHANGE", "child:BeginDragMove"})},
        {"release ends it first, one notification for both bits",
         [](ConditionsControl& c) { c.m_leftPressed = c.m_leftDrag = false; },
         0xB,
         {"child:EndDragMove", "child:OnConditionsChanged", "child:NID_CONDITION_CHANGE",
          "child:NID_LEFT_DRAG_CONDITION_CHANGE"}},
        {"middle and right", [](ConditionsControl& c) { c.m_middlePressed = c.m_rightDrag = true; }, 0x22B,
         with({"child:NID_MIDDLE_DRAG_CONDITION_CHANGE", "child:NID_RIGHT_DRAG_CONDITION_CHANGE"})},
        {"all off at once, in the fixed order",
         [](ConditionsControl& c) {
             // Clears 0x22B in one update: 0x1 and 0x2 for focus, 0x8 for capture, 0x20 for the
             // middle press and 0x200 for the right drag. One general notification covers all
             // five, followed by one for each.
             c.m_hasFocus = c.m_containsFocus = c.m_capture = c.m_middlePressed = c.m_rightDrag = false;
         },
         0x0,
         with({"child:NID_HAS_FOCUS_CONDITION_CHANGE", "child:NID_CONTAINS_FOCUS_CONDITION_CHANGE",
               "child:NID_CAPTURE_CONDITION_CHANGE", "child:NID_MIDDLE_DRAG_CONDITION_CHANGE",
               "child:NID_RIGHT_DRAG_CONDITION_CHANGE"})},
        {"no change", [](ConditionsControl&) {}, 0x0, {}},
    };
    int32_t before = kEnabledShowing;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        bed.log.clear();
        row.change(child);
        // SetHoverOverride has already updated the bits itself, so in its rows this call must add
        // nothing to the log.
        child.UpdateConditions();
        const int32_t bits = row.bits | kEnabledShowing;
        EXPECT_EQ(child.ComputeConditions(), bits);
        EXPECT_EQ(bed.log, row.log);
        const LConditionsParam& param = *child.GetConditionsParam();
        EXPECT_EQ(param.newConditions, bits);
        // Without a change there is no step from old to new bits to check, so rows with an empty
        // log skip this.
        if (!row.log.empty()) {
            EXPECT_EQ(param.oldConditions, before);
        }
        before = bits;
    }
}

TEST_F(ControlConditionsTest, EveryNotificationCarriesTheOneParameterWithThePressPoint) {
    // Raw pointers are enough, as they are only compared for identity.
    std::vector<const LRefCountedObject*> data;
    DeliveryLog log;
    const RCPtr<LRecorder> listener = LRecorder::Create("listener", &log);
    listener->Subscribe(RCPtr<LNotificationDistributor>(&child), u"NID_CONDITION_CHANGE", 0);
    listener->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        data.push_back(notification->GetData().Get());
    };
    child.m_hasFocus = true;
    child.UpdateConditions();
    // The point is set before the update that takes it over into the parameter.
    child.m_pressPoint = {3, 4};
    child.m_leftPressed = true;
    child.UpdateConditions();
    // Stops the test here on a wrong count, because the next lines index both entries.
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0], child.GetConditionsParam().Get());
    EXPECT_EQ(data[1], data[0]) << "a listener that keeps the parameter copies it";
    EXPECT_EQ(child.GetConditionsParam()->pressX, 3);
    EXPECT_EQ(child.GetConditionsParam()->pressY, 4);
}

TEST(ControlConditionsBuildTest, TheBitsOfTheBuildAreAnnouncedNowhereAndTheFirstUpdateOnlyRealChanges) {
    ConditionsTestBed bed;
    // Built without a root window, and nobody has called UpdateConditions on it yet.
    const RCPtr<LControl> lone = bed.Make(u"lone");
    ASSERT_TRUE(lone);
    auto& control = dynamic_cast<ConditionsControl&>(*lone);
    EXPECT_EQ(bed.log, DeliveryLog{}) << "nothing announced while it was built";
    // Without a window to lay it out against it has no size, so it is enabled but not showing.
    EXPECT_EQ(control.GetConditionsParam()->newConditions, 0x400);
    EXPECT_EQ(control.GetConditionsParam()->oldConditions, 0);

    // The build has already stored 0x400, so this update finds no difference and stays silent.
    control.UpdateConditions();
    EXPECT_EQ(bed.log, DeliveryLog{});
    // The setter announces without a separate update. Only 0x1000 is added, giving 0x1400; 0x4
    // stays off because the pointer is not over the control.
    control.SetHoverOverride(true);
    EXPECT_EQ(bed.log, (DeliveryLog{"lone:OnConditionsChanged", "lone:NID_CONDITION_CHANGE",
                                    "lone:NID_HOVER_CONDITION_CHANGE"}));
    EXPECT_EQ(control.GetConditionsParam()->oldConditions, 0x400);
    EXPECT_EQ(control.GetConditionsParam()->newConditions, 0x1400);
}

TEST_F(ControlConditionsTest, DisablingAParentDisablesEveryDescendantWhoseOwnFlagsStaySet) {
    parent.SetEnabled(false);
    // Each control finishes its own announcements before its children start. The children come in
    // reverse of their order in the skin, sibling before child, and grandchild follows child. One
    // repaint of the parent closes the walk; its children log none.
    const DeliveryLog disabled = {
        "parent:OnConditionsChanged",          "parent:NID_CONDITION_CHANGE",
        "parent:NID_ENABLED_CONDITION_CHANGE", "sibling:OnConditionsChanged",
        "sibling:NID_CONDITION_CHANGE",        "sibling:NID_ENABLED_CONDITION_CHANGE",
        "child:OnConditionsChanged",           "child:NID_CONDITION_CHANGE",
        "child:NID_ENABLED_CONDITION_CHANGE",  "grandchild:OnConditionsChanged",
        "grandchild:NID_CONDITION_CHANGE",     "grandchild:NID_ENABLED_CONDITION_CHANGE",
        "parent:InvalidateRect(showing)",
    };
    EXPECT_EQ(bed.log, disabled);
    // The enabled bit is gone from all four while showing, 0x800, remains.
    for (ConditionsControl* control : {&parent, &child, &grandchild, &sibling})
        EXPECT_EQ(control->GetConditionsParam()->newConditions, 0x800)
            << control->GetName().ToUTF8().GetBuffer();
    EXPECT_TRUE(grandchild.GetLayout()->enabled);
    // With false the control answers for its own flag alone, with true for its ancestors as well.
    EXPECT_TRUE(grandchild.IsEnabled(false));
    EXPECT_FALSE(grandchild.IsEnabled(true));

    bed.log.clear();
    parent.SetEnabled(false);
    EXPECT_EQ(bed.log, DeliveryLog{}) << "no change, no repaint";
    parent.SetEnabled(true);
    // The notifications say that a condition changed, not which way, so enabling leaves the same
    // log; the bits tell the direction.
    EXPECT_EQ(bed.log, disabled) << "the same walk back";
    EXPECT_EQ(grandchild.GetConditionsParam()->newConditions, kEnabledShowing);
}

TEST_F(ControlConditionsTest, HidingRepaintsBeforeTheChangeAndShowingAfterItAndTheChildrenFollow) {
    EXPECT_FALSE(parent.SetVisible(false));
    // The repaint is noted as showing, so it ran while the parent was still visible. The walk
    // through the children is the same as for disabling.
    const DeliveryLog hidden = {
        "parent:InvalidateRect(showing)",
        "parent:OnConditionsChanged",
        "parent:NID_CONDITION_CHANGE",
        "parent:NID_VISIBLITY_CONDITION_CHANGE",
        "sibling:OnConditionsChanged",
        "sibling:NID_CONDITION_CHANGE",
        "sibling:NID_VISIBLITY_CONDITION_CHANGE",
        "child:OnConditionsChanged",
        "child:NID_CONDITION_CHANGE",
        "child:NID_VISIBLITY_CONDITION_CHANGE",
        "grandchild:OnConditionsChanged",
        "grandchild:NID_CONDITION_CHANGE",
        "grandchild:NID_VISIBLITY_CONDITION_CHANGE",
    };
    EXPECT_EQ(bed.log, hidden);
    // The child keeps its enabled bit and loses showing, though its own visible flag was never
    // touched.
    EXPECT_EQ(child.GetConditionsParam()->newConditions, 0x400);
    EXPECT_TRUE(child.IsShowing(false));
    EXPECT_FALSE(child.SetVisible(true)) << "SetVisible answers whether it shows with its ancestors";

    // Also drops anything the child's SetVisible call above may have logged.
    bed.log.clear();
    EXPECT_TRUE(parent.SetVisible(true));
    ASSERT_FALSE(bed.log.empty());
    EXPECT_EQ(bed.log.front(), "parent:InvalidateRect(showing)") << "the repaint comes once it shows again";
    // Again one repaint and three entries for each of the four controls, 13 in all.
    EXPECT_EQ(bed.log.size(), hidden.size());
    EXPECT_EQ(grandchild.GetConditionsParam()->newConditions, kEnabledShowing);
}

TEST_F(ControlConditionsTest, AControlWithoutAreaIsNotShowing) {
    EXPECT_TRUE(child.IsShowing(true));
    // A copy of the current rule with only the height changed. The position and docking are passed
    // back as they are, so the width stays 20 and a single zero side is what hides the control.
    LLayoutDescriptor::SizeRule height = child.GetLayout()->ySize;
    height.absolute = 0;
    child.SetAxisLayoutRules(1, child.GetLayout()->yPosition, height, child.GetLayout()->yDocked);
    ASSERT_EQ(child.GetRect().height, 0);
    EXPECT_FALSE(child.IsShowing(false));
    // Setting the visible flag does not help a control that has no area.
    EXPECT_FALSE(child.SetVisible(true));
    // Constructed but never given a descriptor, so both queries have to answer without a layout.
    const RCPtr<LControl> unbuilt(new ConditionsControl(RCPtr<LControl>(), u"unbuilt"));
    EXPECT_FALSE(unbuilt->IsShowing(false)) << "no layout yet";
    EXPECT_TRUE(unbuilt->IsEnabled(true)) << "the enabled flag's default";
}

} // namespace
} // namespace OV
