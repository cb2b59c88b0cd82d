/*
 * Follows controls from their making out of a skin, through idle work and a change of skin, to
 * their closing, and checks what each step leaves behind. The bed's factory builds the trees and
 * its window runs the idle passes by which deferred closing is carried out. Idle work is counted
 * in the control and registered with the window once the tree has one, so many tests read both
 * sides. Counts of living controls are compared as differences, because the counter is shared by
 * the whole class.
 */
#include "ControlTestBed.h"
#include "LifeCycleSkin.h"
#include "tests/Support/PrintableString.h"
#include "tests/Support/SanitizerReports.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV {
namespace {

class ControlLifeCycleTest : public ::testing::Test {
protected:
    bool IsIdleClient(const LControl& control) {
        // The receiver pointer needs a control that is not const, though nothing is changed. It is
        // a temporary counted reference, so the control must already be held elsewhere, by its
        // parent for instance, or it would be freed here.
        return bed.window->IsClientRegistered(RCPtr<LNotificationReceiver>(const_cast<LControl*>(&control)));
    }

    ControlTestBed bed{kLifeCycleSkin};
};

// The not-focusable flag and the sign of the tab stop have to agree: a parameter that is present
// decides and the sign follows it, otherwise the sign decides. Turning -2147483648 positive would
// need one more than INT32_MAX, so the result stops at INT32_MAX.
TEST_F(ControlLifeCycleTest, CreateParametersSetFocusFlagsAndValue) {
    const RCPtr<TestControl> params = bed.Make(u"params");
    ASSERT_TRUE(params);
    struct Row {
        const char16_t* name;
        bool notFocusable;
        int32_t tabStop;
        bool wantsTab;
        bool usesParentToolTip;
        double value;
    };
    const Row rows[] = {
        {u"blankTrue", true, -3, false, false, 0},      // " TRUE " between blanks, a tab and a line feed
        {u"false", false, 4, false, false, 0},          // the parameter holds over the sign of the tab stop
        {u"absentNegative", true, -1, false, false, 0}, // without it, a negative tab stop decides
        {u"absent", false, 2, false, false, 0},
        {u"smallest", false, INT32_MAX, false, false, 0}, // the smallest number has no opposite
        {u"flags", false, 0, true, true, 0},
        {u"quarter", false, 0, false, false, 0.25}, // the leading number of "0.25x"
        {u"word", false, 0, false, false, 0},       // "abc" has none
        {u"notANumber", false, 0, false, false, 0}, // "nan" is no number to put into a control
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Printable(row.name));
        const RCPtr<LControl> child = params->FindChildByName(row.name);
        ASSERT_TRUE(child);
        EXPECT_EQ(child->IsNotFocusableFlagSet(), row.notFocusable);
        EXPECT_EQ(child->GetLayout()->tabStop, row.tabStop);
        EXPECT_EQ(child->WantsTab(), row.wantsTab);
        EXPECT_EQ(child->UsesParentToolTip(), row.usesParentToolTip);
        EXPECT_EQ(child->GetValue(), row.value);
    }
    EXPECT_FALSE(params->FindChildByName(u"deferred")) << "DEFER_CREATE leaves the child to be made later";
}

// Label, tool tip and local keys are in place as soon as the factory returns the tree. The keys
// can be asked for a command but have no receiver to send it to.
TEST_F(ControlLifeCycleTest, AControlTakesLabelToolTipAndLocalKeysFromItsStrings) {
    const RCPtr<TestControl> main = bed.Make(u"main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->GetText(), u"Main");
    const TestControl& keep = ControlTestBed::Child(main, u"keep");
    EXPECT_EQ(keep.GetText(), u"kept");
    EXPECT_EQ(keep.GetToolTipText(), u"tip");
    ASSERT_TRUE(keep.GetLocalHotKeys());
    EXPECT_TRUE(keep.GetLocalHotKeys()->HasCommand(u"NID_LOCAL"));
    EXPECT_FALSE(keep.GetLocalHotKeys()->GetReceiver()) << "local keys send nothing by themselves";
    EXPECT_TRUE(keep.IsDescriptorApplied());
}

// The first of two equal names wins. The second is dropped with all below it, one line on standard
// error names the twin and its parent, and building goes on with b.
TEST_F(ControlLifeCycleTest, ASiblingOfTheSameNameIsLeftOutAndFreedWhileTheRestIsBuilt) {
    const int aliveBefore = TestControl::alive;
    ::testing::internal::CaptureStderr();
    const RCPtr<TestControl> twins = bed.Make(u"twins");
    const std::string output = TestSupport::CapturedStandardError();
    ASSERT_TRUE(twins);
    EXPECT_EQ(twins->Tree(), "twins[a twin b]");
    EXPECT_EQ(dynamic_cast<const TestControl&>(*twins->FindChildByName(u"twin")).GetChildren().GetCount(), 0u)
        << "the first twin, a label, stays";
    // The four are twins, a, the first twin and b.
    EXPECT_EQ(TestControl::alive - aliveBefore, 4) << "the second twin and its child are gone";
    std::istringstream lines(output);
    std::vector<std::string> written;
    for (std::string line; std::getline(lines, line);)
        written.push_back(line);
    ASSERT_EQ(written.size(), 1u) << output;
    EXPECT_NE(written[0].find("\"twin\""), std::string::npos) << written[0];
    EXPECT_NE(written[0].find("\"twins\""), std::string::npos) << written[0];

    // The same through SetParent and AttachChild: the control stays without parent and without description.
    ::testing::internal::CaptureStderr();
    // Named like the child a, so both ways of joining the tree must refuse it and leave it
    // unchanged.
    const RCPtr<LControl> stranger(new TestControl(RCPtr<LControl>(), u"a"));
    EXPECT_EQ(stranger->SetParent(twins), E_FAIL);
    EXPECT_FALSE(stranger->GetParent());
    EXPECT_EQ(twins->AttachChild(stranger, twins->GetDescriptor()), E_FAIL);
    EXPECT_FALSE(stranger->GetDescriptor());
    TestSupport::CapturedStandardError();
    EXPECT_EQ(twins->AttachChild(stranger, RCPtr<LControlDescriptor>()), E_FAIL);
    EXPECT_EQ(twins->AttachChild(RCPtr<LControl>(), twins->GetDescriptor()), E_FAIL);
    EXPECT_EQ(twins->GetChildren().GetCount(), 3u);
}

// Begin and End keep a count that may be nested, and End fails at 0 instead of going below.
// Without a root window the count is all there is; the one Begin left open is registered when the
// window arrives.
TEST_F(ControlLifeCycleTest, IdleWorkOnlyCountsUntilARootWindowIsReached) {
    const RCPtr<TestControl> main = bed.Make(u"main");
    TestControl& keep = ControlTestBed::Child(main, u"keep");
    EXPECT_EQ(keep.BeginIdleProcessing(), S_OK);
    EXPECT_EQ(keep.BeginIdleProcessing(), S_OK);
    EXPECT_EQ(keep.EndIdleProcessing(), S_OK);
    EXPECT_EQ(keep.EndIdleProcessing(), S_OK);
    EXPECT_EQ(keep.EndIdleProcessing(), E_FAIL) << "the count stops at 0";
    EXPECT_EQ(keep.BeginIdleProcessing(), S_OK);
    EXPECT_FALSE(IsIdleClient(keep));

    // Reaching a root window registers the idle work of the whole tree.
    EXPECT_EQ(main->SetRootWindow(bed.window), S_OK);
    EXPECT_TRUE(IsIdleClient(keep));
    bed.window->ProcessIdle(true);
    EXPECT_EQ(keep.idlePasses, 1);
    EXPECT_EQ(keep.EndIdleProcessing(), S_OK);
    EXPECT_FALSE(IsIdleClient(keep));
    bed.window->ProcessIdle(true);
    EXPECT_EQ(keep.idlePasses, 1);
    main->Close();
}

// Both controls have a window and idle work, and they differ in how they were made: one by the
// factory from its description, the other directly, with Initialize but no description. The idle
// pass reaches the first alone.
TEST_F(ControlLifeCycleTest, NotificationsReachAControlOnlyOnceItIsBuilt) {
    const RCPtr<TestControl> built = bed.Make(u"main");
    const RCPtr<TestControl> unbuilt(new TestControl(RCPtr<LControl>(), u"unbuilt"));
    unbuilt->Initialize();
    for (const RCPtr<TestControl>& control : {built, unbuilt}) {
        control->SetRootWindow(bed.window);
        control->BeginIdleProcessing();
    }
    bed.window->ProcessIdle(true);
    EXPECT_EQ(built->idlePasses, 1);
    EXPECT_EQ(unbuilt->idlePasses, 0);
    built->Close();
    unbuilt->Close();
}

TEST_F(ControlLifeCycleTest, ChildrenClosedLaterHideAtOnceAndCloseAtTheNextIdlePass) {
    ASSERT_EQ(bed.window->SetRootControlByName(u"params"), S_OK);
    const RCPtr<LControl> params = bed.window->GetRootControl();
    // These references keep the children alive after they are closed, so that their parent can
    // still be read.
    std::vector<RCPtr<LControl>> closing;
    for (const char16_t* name : {u"absent", u"flags", u"word"})
        closing.push_back(params->FindChildByName(name));
    for (const RCPtr<LControl>& child : closing) {
        ASSERT_TRUE(child);
        EXPECT_EQ(params->CloseChildDeferred(child), S_OK);
        EXPECT_FALSE(child->GetLayout()->visible);
        // A list with one false shows that SetVisible was called exactly once.
        EXPECT_EQ(dynamic_cast<TestControl&>(*child).visibleCalls, std::vector<bool>{false});
        EXPECT_EQ(child->GetParent(), params);
    }
    // One registration for the three.
    EXPECT_EQ(params->GetSubscriptionCount(), 1);
    EXPECT_TRUE(IsIdleClient(*params));
    // A control is not its own child, so it is refused.
    EXPECT_EQ(params->CloseChildDeferred(params), E_INVALIDARG);

    bed.window->ProcessIdle(true);
    for (const RCPtr<LControl>& child : closing) {
        EXPECT_FALSE(child->GetParent());
        EXPECT_FALSE(params->FindChildByName(child->GetName()));
    }
    EXPECT_EQ(params->GetSubscriptionCount(), 0);
    EXPECT_FALSE(IsIdleClient(*params));
}

TEST_F(ControlLifeCycleTest, ClosingAControlWithChildrenPendingLeavesItsIdleCountAtZero) {
    const RCPtr<TestControl> params = bed.Make(u"params");
    params->SetRootWindow(bed.window);
    const RCPtr<LControl> child = params->FindChildByName(u"absent");
    ASSERT_EQ(params->CloseChildDeferred(child), S_OK);
    EXPECT_TRUE(IsIdleClient(*params));
    // Close takes the control out of the window and ends its idle registration, but the child
    // waiting to be closed stays pending.
    EXPECT_EQ(params->Close(), S_OK);
    EXPECT_FALSE(IsIdleClient(*params));
    EXPECT_FALSE(params->GetRootWindow());

    // A new child runs the pending pass, which closes the child left; the count it would lower is 0 already.
    const RCPtr<LControl> late(new TestControl(params, u"late"));
    EXPECT_FALSE(child->GetParent());
    // A failure shows that the count is 0 and not below. At -1 the next Begin would only bring it
    // back to 0, and the idle work would not be registered again.
    EXPECT_EQ(params->EndIdleProcessing(), E_FAIL);

    params->SetRootWindow(bed.window);
    EXPECT_EQ(params->BeginIdleProcessing(), S_OK);
    EXPECT_TRUE(IsIdleClient(*params)) << "idle work registers again";
    params->Close();
}

TEST_F(ControlLifeCycleTest, ASkinChangeKeepsNamedChildrenAndTheirStateAndMakesNoNewOnes) {
    // Without the keyboard focus the window holds none of the controls that go.
    bed.services.focus = false;
    ASSERT_EQ(bed.window->SetRootControlByName(u"main"), S_OK);
    const RCPtr<LControl> main = bed.window->GetRootControl();
    TestControl& keep = ControlTestBed::Child(main, u"keep");
    keep.SetEnabled(false);
    // Calls made so far are cleared, so that the list checked later holds those of the skin change
    // alone.
    keep.visibleCalls.clear();
    const RCPtr<LControl> drop = main->FindChildByName(u"drop");
    // Taken while drop is held above, so drop still counts as living afterwards and does not enter
    // the difference.
    const int aliveBefore = TestControl::alive;

    bed.factory->SetCurrentSkinIndex(1);
    EXPECT_EQ(bed.factory->ApplySkinToControl(main), S_OK);

    EXPECT_EQ(dynamic_cast<const TestControl&>(*main).Tree(), "main[keep]");
    EXPECT_EQ(main->FindChildByName(u"keep").Get(), &keep);
    // The description of keep is now the one at index 1 in the new skin. The child described
    // before it at index 0 has not been made, as the tree above shows keep alone.
    EXPECT_EQ(keep.GetDescriptor(), *bed.factory->FindControlDescriptor(u"main")->GetChildren().GetItem(1));
    EXPECT_FALSE(keep.GetLayout()->enabled) << "the enabled state stays";
    EXPECT_FALSE(keep.GetLayout()->visible);
    EXPECT_EQ(keep.visibleCalls, std::vector<bool>{false}) << "the new visibility goes through SetVisible";
    EXPECT_EQ(keep.GetText(), u"kept");
    EXPECT_EQ(main->GetText(), u"Main");
    EXPECT_FALSE(drop->GetParent());
    // "inner" of keep went with the old skin; "drop" is held here only.
    EXPECT_EQ(TestControl::alive - aliveBefore, -1);
    EXPECT_EQ(main->GetLayout()->xSize.reference, LLayoutDescriptor::kSizeFrame1) << "the window is filled";
    EXPECT_EQ(main->GetLayout()->xSize.relative, 1.0f);
}

// Takes edit commands, so a search for the edit target can end at it.
class EditingControl : public TestControl {
public:
    using TestControl::TestControl;
    bool CanPerformEdit() const override { return true; }
};

// The search starts at the control itself and goes up through its parents; it finds nothing when
// none of them takes edit commands.
TEST_F(ControlLifeCycleTest, EditCommandsGoToTheNearestControlThatTakesThemAndTheBaseTakesNone) {
    const RCPtr<LControl> editor(new EditingControl(RCPtr<LControl>(), u"editor"));
    const RCPtr<LControl> child(new TestControl(editor, u"child"));
    const RCPtr<LControl> lone(new TestControl(RCPtr<LControl>(), u"lone"));
    EXPECT_EQ(child->GetEditTarget(), editor);
    EXPECT_EQ(editor->GetEditTarget(), editor);
    EXPECT_FALSE(lone->GetEditTarget());
    // The message is compared as a whole, place of origin included, so a change to any part of it
    // shows here.
    try {
        lone->PerformEdit(2);
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(),
                     "Logic Error : LControl::PerformEdit must be overridden : OV::LControl::PerformEdit "
                     ": ControlBase\\Control : Line 575");
    }
    // The drag threshold depends on the mode. The refused -1 leaves it at 1, and mode 0 brings it
    // to 0.
    EXPECT_EQ(lone->SetMode(-1), E_INVALIDARG);
    EXPECT_EQ(lone->GetDragThreshold(), 1);
    EXPECT_EQ(lone->SetMode(0), S_OK);
    EXPECT_EQ(lone->GetDragThreshold(), 0);
}

} // namespace
} // namespace OV
