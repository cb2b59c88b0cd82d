/*
 * Tests how a control keeps its children: the orders it lists them in, lookup by name, renaming,
 * and lifetime. Each test starts from a "parent" under a "top" and attaches children, since
 * constructing a control with a parent already enters it in that parent's list. AddChild gives a
 * child its layout only after that, so the sorted orders have to follow layouts that arrive or
 * change later. Names turns an order into one string, which lets a whole sort be checked in a
 * single comparison.
 */
#include "ControlTestBed.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace OV {
namespace {

// One row of a test table. dockedAxes counts the docked axes: 0 is none, 1 docks x alone, 2 docks
// x and y.
struct ChildLayout {
    const char16_t* name;
    bool clipToParent;
    int dockedAxes;
    int32_t zOrder;
    int32_t tabStop;
};

// A control of that layout, built as a child of parent.
RCPtr<LControl> AddChild(const RCPtr<LControl>& parent, const ChildLayout& row) {
    // The constructor attaches the child, so parent holds it from here on and a caller may drop
    // the returned handle.
    const RCPtr<LControl> child(new TestControl(parent, row.name));
    const RCPtr<LControlDescriptor> descriptor =
        LControlDescriptor::Create(u"Framework.Panel", row.name, nullptr);
    const RCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
    layout->clipToParent = row.clipToParent;
    layout->xDocked = row.dockedAxes > 0;
    layout->yDocked = row.dockedAxes > 1;
    layout->zOrder = row.zOrder;
    layout->tabStop = row.tabStop;
    descriptor->SetLayout(layout);
    child->ApplyDescriptor(descriptor);
    return child;
}

// The children's names in the order, blank-separated.
std::string Names(const LControl& control, int32_t order) {
    std::string names;
    for (uint32_t index = 0; index < control.GetChildren().GetCount(); ++index) {
        if (index)
            names += ' ';
        names += control.GetChildren().GetAt(index, order)->GetName().ToUTF8().GetBuffer();
    }
    return names;
}

// The members are built in this order: parent needs top, and the bed is there before both and goes
// after them.
class ControlChildrenTest : public ::testing::Test {
protected:
    ControlTestBed bed;
    RCPtr<LControl> top{new TestControl(RCPtr<LControl>(), u"top")};
    RCPtr<LControl> parent{new TestControl(top, u"parent")};
};

// The rows are added in an order that matches neither sort, so an order that fell back to
// insertion would show.
TEST_F(ControlChildrenTest, ZOrderAndTabOrderFollowTheLayoutsAndSortAgainAfterAChange) {
    const ChildLayout rows[] = {
        {u"highZ", true, 0, 5, 2},      {u"unclipped", false, 0, -9, 1}, {u"dockedBoth", true, 2, 0, 2},
        {u"dockedOne", true, 1, 7, -1}, {u"lowZ", true, 0, 1, 0},        {u"lowZ2", true, 0, 1, 2},
    };
    for (const ChildLayout& row : rows)
        AddChild(parent, row);
    // Clipping children first; by docked axes, z-order, then insertion.
    EXPECT_EQ(Names(*parent, LControl::kZOrder), "lowZ lowZ2 highZ dockedOne dockedBoth unclipped");
    // Ascending tab stops; equal ones keep insertion order.
    EXPECT_EQ(Names(*parent, LControl::kTabOrder), "dockedOne lowZ unclipped highZ dockedBoth lowZ2");
    // Sorting for the other two orders leaves the insertion order as it was.
    EXPECT_EQ(Names(*parent, LControl::kInsertionOrder), "highZ unclipped dockedBoth dockedOne lowZ lowZ2");
    EXPECT_EQ(parent->GetUnclippedDescendantCount(), 1);
    // The count covers descendants at any depth here: top has no unclipped child of its own, but
    // its grandchild "unclipped" counts.
    EXPECT_EQ(top->GetUnclippedDescendantCount(), 1);

    const RCPtr<LControl> highZ = parent->FindChildByName(u"highZ");
    EXPECT_FALSE(highZ->SetClipToParent(false));
    // highZ now belongs to the unclipped group. Both members have no docked axis, so z-order
    // decides: -9 for unclipped comes before 5 for highZ.
    EXPECT_EQ(Names(*parent, LControl::kZOrder), "lowZ lowZ2 dockedOne dockedBoth unclipped highZ");
    EXPECT_EQ(top->GetUnclippedDescendantCount(), 2);
    EXPECT_EQ(parent->FindChildByName(u"lowZ2")->SetNotFocusable(true), S_OK);
    // Losing focusability turns the tab stop 2 into -2, which sorts ahead of dockedOne's -1 and
    // moves lowZ2 from last to first.
    EXPECT_EQ(parent->FindChildByName(u"lowZ2")->GetLayout()->tabStop, -2);
    EXPECT_EQ(Names(*parent, LControl::kTabOrder), "lowZ2 dockedOne lowZ unclipped highZ dockedBoth");

    // The counts follow a child out of the tree.
    EXPECT_EQ(highZ->SetParent(RCPtr<LControl>()), S_OK);
    EXPECT_EQ(top->GetUnclippedDescendantCount(), 1);
    // A control that is no longer a child has the index -1. With highZ gone, unclipped is the last
    // of five, at index 4.
    EXPECT_EQ(parent->IndexOfChild(highZ.Get(), LControl::kZOrder), -1);
    EXPECT_EQ(parent->IndexOfChild(parent->FindChildByName(u"unclipped").Get(), LControl::kZOrder), 4);
}

TEST_F(ControlChildrenTest, AnIndexOutOfRangeOrAnUnknownOrderRaises) {
    AddChild(parent, {u"only", true, 0, 0, 0});
    const LControl::ChildControlList& constList = parent->GetChildren();
    // The const and the non-const GetAt are separate overloads that report different line numbers.
    // The cast reaches the non-const one on the same list.
    auto& list = const_cast<LControl::ChildControlList&>(constList);
    struct Row {
        bool constant;
        uint32_t index;
        int32_t order;
        int line;
    };
    // With a single child, index 1 is the first one out of range. In each row just one argument is
    // bad, so the line in the message tells which check raised.
    for (const Row& row :
         {Row{false, 1, 0, 3277}, Row{false, 0, 3, 3297}, Row{true, 1, 2, 3305}, Row{true, 0, -1, 3325}}) {
        const std::string text =
            "Runtime Error : OV::LControl::ChildControlList::GetAt : ControlBase\\Control : Line " +
            std::to_string(row.line);
        try {
            if (row.constant)
                constList.GetAt(row.index, row.order);
            else
                list.GetAt(row.index, row.order);
            // Reached only when GetAt returned normally; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error for line " << row.line;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), text);
        }
    }
}

TEST_F(ControlChildrenTest, RenamingAChildRenamesLaterSiblingsReferencesToIt) {
    const RCPtr<LControl> before = AddChild(parent, {u"before", true, 0, 0, 0});
    const RCPtr<LControl> child = AddChild(parent, {u"b", true, 0, 0, 0});
    const RCPtr<LControl> after = AddChild(parent, {u"after", true, 0, 0, 0});
    // Both siblings refer to "b" in a position, a size and a limit, so the test can tell which
    // references a rename rewrites and for whom.
    for (const RCPtr<LControl>& sibling : {before, after}) {
        sibling->GetLayout()->xPosition.referenceName = u"b";
        sibling->GetLayout()->ySize.referenceName = u"b";
        sibling->GetLayout()->xMinimum.referenceName = u"b";
    }
    // A child of top, not of parent, so parent must refuse to rename it.
    const RCPtr<LControl> stranger(new TestControl(top, u"stranger"));
    // Renaming to the current name answers 1, neither S_OK nor an error. A sibling's name and a
    // control that isn't a child are refused, and the name stays "b".
    EXPECT_EQ(parent->RenameChild(child, u"b"), 1);
    EXPECT_EQ(parent->RenameChild(child, u"after"), E_FAIL);
    EXPECT_EQ(parent->RenameChild(stranger, u"c"), E_INVALIDARG);
    EXPECT_EQ(child->GetName(), u"b");

    EXPECT_EQ(parent->RenameChild(child, u"bee"), S_OK);
    EXPECT_EQ(child->GetName(), u"bee");
    EXPECT_EQ(parent->FindChildByName(u"bee"), child);
    EXPECT_EQ(after->GetLayout()->xPosition.referenceName, u"bee");
    EXPECT_EQ(after->GetLayout()->ySize.referenceName, u"bee");
    EXPECT_EQ(after->GetLayout()->xMinimum.referenceName, u"b") << "limits keep their names";
    EXPECT_EQ(before->GetLayout()->xPosition.referenceName, u"b") << "only later siblings follow";
}

TEST_F(ControlChildrenTest, NamesFollowEveryRenameRemovalAndRefusedTwin) {
    const RCPtr<LControl> child(new TestControl(parent, u"b"));
    EXPECT_EQ(parent->RenameChild(child, u"bee"), S_OK);
    EXPECT_FALSE(parent->FindChildByName(u"b"));
    EXPECT_EQ(parent->FindChildByName(WString(u"bee")), child);

    // Attaching under "b" works only if the rename gave up the old name as well as entering the
    // new one.
    const RCPtr<LControl> second(new TestControl(parent, u"b"));
    EXPECT_EQ(second->GetParent(), parent) << "a renamed child's old name is free";
    EXPECT_EQ(child->SetParent(RCPtr<LControl>()), S_OK);
    EXPECT_FALSE(parent->FindChildByName(u"bee"));
    EXPECT_EQ(parent->RenameChild(second, u"bee"), S_OK) << "a removed child's name is free";

    const RCPtr<LControl> twin(new TestControl(parent, u"bee"));
    // A duplicate name does not throw: the control is built but stays without a parent, and the
    // name still finds the first holder.
    EXPECT_FALSE(twin->GetParent());
    EXPECT_EQ(parent->FindChildByName(u"bee"), second);
    // The cast gives the null the type of a name pointer; looking it up yields an empty handle.
    EXPECT_FALSE(parent->FindChildByName(static_cast<const char16_t*>(nullptr)));
}

TEST_F(ControlChildrenTest, ReleasingTheTopControlFreesTheTreeThroughItsParentLinks) {
    AddChild(parent, {u"leaf", false, 0, 0, 0});
    // Taken once the tree is complete, so it counts top, parent and the leaf, which is held by the
    // tree alone.
    const int alive = TestControl::alive;
    RCPtr<LControl> held = top;
    top = nullptr;
    parent = nullptr;
    // held still refers to top, and top keeps its descendants, so giving up the fixture's two
    // handles frees nothing.
    EXPECT_EQ(TestControl::alive, alive);
    held = nullptr;
    // The last handle takes three controls with it: top, parent and leaf.
    EXPECT_EQ(TestControl::alive, alive - 3);
}

} // namespace
} // namespace OV
