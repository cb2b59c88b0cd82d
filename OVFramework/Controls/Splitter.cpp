/*
 * Turns a drag of the bar into changes of layout rules. The start unties the bar from the sibling
 * its position rule names and converts size limits into a range of bar positions; each move writes
 * the displacement into that sibling's size, and the end ties the bar to it again. BeginDragMove
 * has to run first, because the later steps read the sibling, the saved rule values, the grab
 * offset and the range it stores. Without such a sibling the bar keeps its own rule, and only the
 * later siblings narrow the range.
 */
#include "OVFramework/Controls/Splitter.h"

#include "OVFramework/ControlBase/ApplicationServices.h"

#include <algorithm>

namespace OV {

namespace {

// Drag mode 3: inside the parent's visible area, scrolling it near its edges; the flag names the axis.
constexpr int32_t kMoveWithScrolling = 3;
constexpr int32_t kHorizontalAxis = 0x01;
constexpr int32_t kVerticalAxis = 0x02;

// The focus adds 3 to one of the first three looks, so the dragged look 2 becomes 5. The disabled
// look has no focused variant.
enum LookIndex : int32_t {
    kNormalLook = 0,
    kHoverLook = 1,
    kDraggedLook = 2,
    kFocusStep = 3,
    kDisabledLook = 6
};

// A control's minimum and maximum size on the axis as its own limits give them (0: none); a limit that names
// a child bounds an edge rather than the size and counts as none.
struct SizeLimits {
    double minimum = 0;
    double maximum = 0;
};

// A control without a layout, or whose limits can't be read, gets 0 and 0: it may shrink to
// nothing and has no maximum.
SizeLimits GetSizeLimits(const LControl& control, int32_t axis) {
    LLayoutDescriptor::SizeLimitRule minimum;
    LLayoutDescriptor::SizeLimitRule maximum;
    if (!control.GetLayout() || Failed(control.GetLayout()->GetSizeLimitSpecs(axis, minimum, maximum)))
        return {};
    return {minimum.named ? 0 : minimum.absolute, maximum.named ? 0 : maximum.absolute};
}

double Extent(const LControl& control, int32_t axis) {
    return axis == 0 ? control.GetRect().width : control.GetRect().height;
}

double Start(const LControl& control, int32_t axis) {
    return axis == 0 ? control.GetRect().x : control.GetRect().y;
}

} // namespace

OVRESULT LSplitterBase::Initialize() {
    const OVRESULT result = LControl::Initialize();
    SetCursor(LoadCursorByName(m_orientation == kHorizontalBar ? kCursorSizeNS : kCursorSizeWE));
    return result;
}

OVRESULT LSplitterBase::BeginDragMove() {
    const int32_t axis = DragAxis();
    const double position = Start(*this, axis);
    m_dragMinimum = 0;
    // Stands for no upper bound; it stays when neither the linked control nor a later sibling sets
    // one.
    m_dragMaximum = 0x1p52;
    m_linked = nullptr;
    // With the bar at 200 and the press at 203 the offset is 3.
    m_grabOffset = m_pressPoint.GetCoordinate(axis) - position;
    const RCPtr<LControl> parent = GetParent();
    const RCPtr<LLayoutDescriptor>& layout = GetLayout();
    if (parent && layout) {
        LLayoutDescriptor::PositionRule rule;
        LLayoutDescriptor::SizeRule size;
        bool docked = false;
        layout->GetAxisSpecs(axis, rule, size, docked);
        if (rule.reference == LLayoutDescriptor::kPositionSibling)
            m_linked = parent->FindChildByName(rule.referenceName);
        // A rule that names the bar itself, or a control without layout, gives nothing to resize.
        // The bar then keeps its rule.
        if (m_linked && (m_linked.Get() == this || !m_linked->GetLayout()))
            m_linked = nullptr;
        if (m_linked) {
            // EndDragMove puts these two back; the rule written below overwrites them in the
            // layout.
            m_savedRelative = rule.relative;
            m_savedAbsolute = rule.absolute;
            // Placed absolutely, where it is, the bar moves freely.
            rule.reference = LLayoutDescriptor::kPositionFrame1;
            rule.referenceName = WString();
            rule.relative = 0;
            // For a docked bar the parent's scroll offset is taken out: at 200 with an offset of
            // 50 the rule gets 150.
            rule.absolute = position - (docked ? parent->GetScrollOffset().GetCoordinate(axis) : 0);
            SetAxisLayoutRules(axis, rule, size, docked);

            LLayoutDescriptor::PositionRule linkedPosition;
            LLayoutDescriptor::SizeRule linkedSize;
            bool linkedDocked = false;
            m_linked->GetLayout()->GetAxisSpecs(axis, linkedPosition, linkedSize, linkedDocked);
            // Kept from before the first move, as the base to which OnDragMoved adds the drag
            // offset.
            m_linkedSize = linkedSize.absolute;
            // The limits count from the size the control has: its rule's value is only an offset when the
            // rule refers to something.
            const double current = Extent(*m_linked, axis);
            const SizeLimits limits = GetSizeLimits(*m_linked, axis);
            // With the bar at 200 and a control of 120 limited to 50..180, the bar may go from 200
            // - 70 = 130 to 200 + 60 = 260.
            m_dragMinimum = std::max(m_dragMinimum, position - (current - limits.minimum));
            if (limits.maximum > 0)
                m_dragMaximum = std::min(m_dragMaximum, position + (limits.maximum - current));
        }
        const ChildControlList& siblings = parent->GetChildren();
        // A bar not found among the children gives a negative index. Adding 1 would then start at
        // the first child, so the loop also tests the index.
        const int32_t index = parent->IndexOfChild(this, kInsertionOrder);
        for (uint32_t later = static_cast<uint32_t>(index) + 1; index >= 0 && later < siblings.GetCount();
             ++later)
            NarrowBySibling(*siblings.GetAt(later, kInsertionOrder), position);
    }
    return LControl::BeginDragMove();
}

// Only ever tightens the range, so the order in which siblings are visited doesn't matter and the
// strictest limit wins.
void LSplitterBase::NarrowBySibling(const LControl& sibling, double position) {
    const int32_t axis = DragAxis();
    if (!sibling.GetLayout())
        return;
    LLayoutDescriptor::PositionRule rule;
    LLayoutDescriptor::SizeRule size;
    bool docked = false;
    sibling.GetLayout()->GetAxisSpecs(axis, rule, size, docked);
    // A sibling that starts at the bar and ends elsewhere shrinks as the bar moves forward; one that ends
    // at the bar grows. One placed and sized by the bar only moves with it.
    const bool startsAtBar = rule.reference == LLayoutDescriptor::kPositionSibling &&
                             rule.referenceName == GetName() &&
                             size.reference != LLayoutDescriptor::kSizeFixed;
    const bool endsAtBar =
        size.reference == LLayoutDescriptor::kSizeSibling && size.referenceName == GetName();
    // Equal flags mean that neither edge depends on the bar, or that both do; either way the
    // sibling's size sets no bound.
    if (startsAtBar == endsAtBar)
        return;
    const double current = Extent(sibling, axis);
    const SizeLimits limits = GetSizeLimits(sibling, axis);
    const double shrink = current - limits.minimum;
    // Negative when there is no maximum (0), hence used only behind the tests for a maximum above
    // 0.
    const double grow = limits.maximum - current;
    if (startsAtBar) {
        // A sibling of 300 with a minimum of 100 lets a bar at 200 go forward to 400; a maximum of
        // 350 lets it go back to 150.
        m_dragMaximum = std::min(m_dragMaximum, position + shrink);
        if (limits.maximum > 0)
            m_dragMinimum = std::max(m_dragMinimum, position - grow);
    } else {
        m_dragMinimum = std::max(m_dragMinimum, position - shrink);
        if (limits.maximum > 0)
            m_dragMaximum = std::min(m_dragMaximum, position + grow);
    }
}

OVRESULT LSplitterBase::OnDragMoved(const RCPtr<LPointWithModifiersParam>& /*param*/) {
    const RCPtr<LControl> linked = m_linked;
    if (!linked || !linked->GetLayout())
        return S_OK;
    const int32_t axis = DragAxis();
    LLayoutDescriptor::PositionRule rule;
    LLayoutDescriptor::SizeRule size;
    bool docked = false;
    linked->GetLayout()->GetAxisSpecs(axis, rule, size, docked);
    // Counts from the size at the drag's start rather than the current one, so repeated moves
    // don't add up: 120 with an offset of -30 gives 90.
    size.absolute = m_linkedSize + GetDragOffset().GetCoordinate(axis);
    linked->SetAxisLayoutRules(axis, rule, size, docked);
    return S_OK;
}

OVRESULT LSplitterBase::EndDragMove() {
    if (const RCPtr<LControl> linked = m_linked; linked && GetLayout()) {
        const int32_t axis = DragAxis();
        LLayoutDescriptor::PositionRule rule;
        LLayoutDescriptor::SizeRule size;
        bool docked = false;
        // Reads the rules as they are now, so the size and docking stay and only the position part
        // is replaced.
        GetLayout()->GetAxisSpecs(axis, rule, size, docked);
        rule.reference = LLayoutDescriptor::kPositionSibling;
        rule.referenceName = linked->GetName();
        rule.relative = m_savedRelative;
        rule.absolute = m_savedAbsolute;
        SetAxisLayoutRules(axis, rule, size, docked);
    }
    return LControl::EndDragMove();
}

void LSplitterBase::AdjustDragArea(RectT<double>& area) {
    // The area bounds the pointer, not the bar: a range of 130..260 grabbed at 3 gives a start of
    // 133 and a length of 130. The other axis is left as it came.
    const double start = m_dragMinimum + m_grabOffset;
    const double length = m_dragMaximum - m_dragMinimum;
    if (DragAxis() == 0) {
        area.x = start;
        area.width = length;
    } else {
        area.y = start;
        area.height = length;
    }
}

OVRESULT LSplitterBase::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    const int32_t wentOn = conditions->WentOn();
    const int32_t wentOff = conditions->WentOff();
    if (wentOn & kLeftDrag)
        SetDragMode(kMoveWithScrolling, m_orientation == kHorizontalBar ? kVerticalAxis : kHorizontalAxis);
    // The reference outlives EndDragMove and is dropped here; EndDragMove can restore the rule
    // only while it is set.
    if (wentOff & kLeftDrag)
        m_linked = nullptr;
    UpdateLook();
    return LControl::OnConditionsChanged(conditions);
}

// A press that has not become a drag shows the normal look even with the pointer over the bar,
// since hovering counts only without capture.
void LSplitterBase::UpdateLook() {
    int32_t look = kDisabledLook;
    if (IsEnabled(true)) {
        if (m_capture && m_leftDrag)
            look = m_pointerOver ? kDraggedLook : kHoverLook;
        else
            look = m_pointerOver && !m_capture ? kHoverLook : kNormalLook;
        if (m_hasFocus)
            look += kFocusStep;
    }
    SelectLook(look);
}

} // namespace OV
