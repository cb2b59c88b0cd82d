/*
 * Moves or resizes a control under a held pointer, or scrolls its content, and runs the timed
 * scrolling that goes with a drag. BeginDragMove records the start values; TrackDragMove turns a
 * pointer position into an offset from the press point and applies it to the layout rules or the
 * scroll offset; EndDragMove stops the parent's scrolling or passes the control to its drop
 * target. Near an edge, TrackDragMove starts a glide on the control that scrolls. StepGlides then
 * moves that content and calls TrackDragMove again, so the two feed each other until the pointer
 * leaves the edge or the drag ends.
 */
#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Utilities/Graphics/Rounding.h"

#include <algorithm>
#include <cmath>

namespace OV {

namespace {

// The first two bits let an axis move or scroll, the other four name an edge. TrackDragMove also
// tests the axis bits as axis + 1, so kHorizontal and kVertical must stay 1 and 2.
enum DragFlag : int32_t {
    kHorizontal = 0x01,
    kVertical = 0x02,
    kRightEdge = 0x04,
    kLeftEdge = 0x08,
    kTopEdge = 0x10,
    kBottomEdge = 0x20,
};
// Near an edge within this margin, dragging scrolls at (depth + 1) x the rate, in units per second.
constexpr double kScrollMargin = 30;
constexpr double kScrollRate = 15;
// A throw's glide slows down only after this time since the release.
constexpr uint32_t kGlideCoastMilliseconds = 1000;

double Axis(const PointT<double>& point, int32_t axis) {
    return axis == 0 ? point.x : point.y;
}

double& Axis(PointT<double>& point, int32_t axis) {
    return axis == 0 ? point.x : point.y;
}

// Within the bounds, the lower one winning when they cross.
double Bound(double value, double lower, double upper) {
    // The outer max makes the lower bound win: Bound(5, 10, 3) gives min(3, 5) = 3, then max(10,
    // 3) = 10. std::clamp would be undefined for such bounds.
    return std::max(lower, std::min(upper, value));
}

} // namespace

// As TrackDragMove reads the modes, 0 to 3 write the position, 4 and 5 pull the edges named in the
// flags, and 6 scrolls the control's own content. Mode 1 also looks for a drop target; 3 and 5
// scroll the parent near its edges.
OVRESULT LControl::SetDragMode(int32_t mode, int32_t flags) {
    m_dragMode = mode;
    m_dragFlags = flags;
    return S_OK;
}

// Each move is worked out from these values plus the whole offset since the press, not from the
// previous result, so bounding one move leaves no error in the next.
void LControl::TakeDragStartValues() {
    m_dragStartSize = {m_rect.width, m_rect.height};
    m_dragStartScroll = m_parent ? m_parent->m_scrollOffset : PointT<double>();
    TakeRuleStartValues();
}

void LControl::TakeRuleStartValues() {
    if (m_layout) {
        m_dragStartPosition = {m_layout->xPosition.absolute, m_layout->yPosition.absolute};
        m_dragStartRuleSize = {m_layout->xSize.absolute, m_layout->ySize.absolute};
    }
}

// In mode 1 the control is unclipped and docked for the length of the drag. The old flags are kept
// so that EndDragMove undoes just what was changed here.
OVRESULT LControl::BeginDragMove() {
    if (m_leftDrag) {
        TakeDragStartValues();
        if (m_dragMode == 1 && m_layout) {
            m_dropTarget = nullptr;
            // Read before SetClipToParent, since EndDragMove turns clipping back on only if it was
            // on at this point.
            m_wasUnclipped = !m_layout->clipToParent;
            SetClipToParent(false);
            m_wasXDocked = m_layout->xDocked;
            m_wasYDocked = m_layout->yDocked;
            // Docked, the control stays where it is while the parent scrolls beneath it.
            for (int32_t axis = 0; axis < 2; ++axis) {
                LLayoutDescriptor::PositionRule position;
                LLayoutDescriptor::SizeRule size;
                bool docked = false;
                m_layout->GetAxisSpecs(axis, position, size, docked);
                if (docked)
                    continue;
                // From the parent's content to its view: at x 120 with the parent scrolled by 50,
                // the docked position is 70.
                position.absolute = (axis == 0 ? m_rect.x : m_rect.y) - Axis(m_dragStartScroll, axis);
                SetAxisLayoutRules(axis, position, size, true);
            }
        }
    }
    // Docking has just rewritten the absolute positions, so they are taken again. With the earlier
    // ones the first move would throw the control off by the scroll offset.
    TakeRuleStartValues();
    return S_OK;
}

// Lets the drag go on from the control's present place after something else has moved or resized
// it. With the press at 100 and an offset of 30, the press point becomes 130 and the next offset
// counts from there.
OVRESULT LControl::ResyncDragMove() {
    m_pressPoint.x += m_dragOffset.x;
    m_pressPoint.y += m_dragOffset.y;
    // The pointer is at the new press point: the offset counts again from there, for the next move's delta
    // and for a resync that follows.
    m_dragOffset = {0, 0};
    TakeDragStartValues();
    return S_OK;
}

// The point in param is local to this control, so it must be measured against the place where the
// control stands now. The method bounds the offset, applies it, and then starts or stops the
// glides of the control that scrolls.
OVRESULT LControl::TrackDragMove(const RCPtr<LPointWithModifiersParam>& param) {
    if (!param)
        return E_INVALIDARG;
    // The hooks and drop targets called below could release the last other reference to this
    // control.
    const RCPtr<LControl> self(this);
    m_inTrack = true;
    // Taken before the layout rules change, because param is relative to the present position.
    const PointT<double> inRoot = GetPositionInRoot();
    const PointT<double> rootPoint{param->x + inRoot.x, param->y + inRoot.y};
    RCPtr<LControl> scrollTarget = m_parent;
    bool edges[2][2] = {}; // per axis: toward the start (left, top), toward the end (right, bottom)
    PointT<double> depth;
    // The rect plus the local point gives the pointer in the parent's content, where m_pressPoint
    // counts too. With the rect at 40, a local x of 25 and the press at 50, d.x is 15.
    PointT<double> d{m_rect.x + param->x - m_pressPoint.x, m_rect.y + param->y - m_pressPoint.y};
    const RCPtr<LControl> parent = m_parent;

    if (m_dragMode != 1 && parent) {
        const PointT<double> scroll = parent->m_scrollOffset;
        RectT<double> visible = parent->GetVisibleArea();
        visible.x += scroll.x;
        visible.y += scroll.y;
        RectT<double> area = visible;
        AdjustDragArea(area);
        // These limits hold the pointer, not the control's rect, within the area: for an area from
        // 0 to 200 and a press at 60, d runs from -60 to 140.
        PointT<double> lowest{area.x - m_pressPoint.x, area.y - m_pressPoint.y};
        PointT<double> highest{area.x + area.width - m_pressPoint.x, area.y + area.height - m_pressPoint.y};
        if (m_dragMode == 4 || m_dragMode == 5) {
            // No edge passes the opposite one: the size stays at least 1.
            const int32_t startEdge[2] = {kLeftEdge, kTopEdge};
            const int32_t endEdge[2] = {kRightEdge, kBottomEdge};
            for (int32_t axis = 0; axis < 2; ++axis) {
                // With a start size of 80, an end edge can be pulled back by 79 and a start edge
                // pushed forward by 79. The end edge is tested first, as it is where the rules are
                // written, so both places agree when both bits are set.
                const double size = Axis(m_dragStartSize, axis);
                if (m_dragFlags & endEdge[axis]) {
                    if (Axis(lowest, axis) <= -size)
                        Axis(lowest, axis) = 1 - size;
                } else if ((m_dragFlags & startEdge[axis]) && Axis(highest, axis) >= size) {
                    Axis(highest, axis) = size - 1;
                }
            }
        }
        if (m_dragMode == 3 || m_dragMode == 5) {
            const int32_t axisFlags[2] = {kHorizontal | kLeftEdge | kRightEdge,
                                          kVertical | kTopEdge | kBottomEdge};
            const double areaStart[2] = {area.x, area.y};
            const double areaEnd[2] = {area.x + area.width, area.y + area.height};
            const double visibleStart[2] = {visible.x, visible.y};
            const double visibleEnd[2] = {visible.x + visible.width, visible.y + visible.height};
            for (int32_t axis = 0; axis < 2; ++axis) {
                const double pointer = Axis(m_pressPoint, axis) + Axis(d, axis);
                const bool named = (m_dragFlags & axisFlags[axis]) != 0;
                // Only the edge in the pointer's half is tried, so a view smaller than two margins
                // does not scroll both ways at once.
                if (pointer < (visibleStart[axis] + visibleEnd[axis]) / 2) {
                    // The margin shrinks by the part of the area that lies beyond the view, as the
                    // pointer can go that far past the edge before it is bounded. With nothing
                    // beyond, it is 30; with 12 beyond, 18; with 30 or more, 0.
                    const double margin =
                        Bound(kScrollMargin - (visibleStart[axis] - areaStart[axis]), 0, kScrollMargin);
                    if (pointer <= visibleStart[axis] + margin) {
                        Axis(depth, axis) = visibleStart[axis] + margin - pointer;
                        edges[axis][0] = named;
                    }
                } else {
                    const double margin =
                        Bound(kScrollMargin - (areaEnd[axis] - visibleEnd[axis]), 0, kScrollMargin);
                    if (pointer >= visibleEnd[axis] - margin) {
                        Axis(depth, axis) = pointer - (visibleEnd[axis] - margin);
                        edges[axis][1] = named;
                    }
                }
            }
        }
        if (m_dragMode < 6) {
            for (int32_t axis = 0; axis < 2; ++axis) {
                const double wanted = Axis(d, axis);
                Axis(d, axis) = Bound(wanted, Axis(lowest, axis), Axis(highest, axis));
                // Bound returns a value within the limits unchanged, so the exact comparison is
                // enough. A pointer that had to be held back stops the scrolling on its axis.
                if (Axis(d, axis) != wanted)
                    edges[axis][0] = edges[axis][1] = false;
            }
        }
    }
    // Mode 6 still needs the previous offset for its delta and stores the new one further down.
    if (m_dragMode != 6)
        m_dragOffset = d;

    if (m_layout && m_dragMode >= 0 && m_dragMode <= 5) {
        const PointT<double> scroll = parent ? parent->m_scrollOffset : PointT<double>();
        for (int32_t axis = 0; axis < 2; ++axis) {
            LLayoutDescriptor::PositionRule position;
            LLayoutDescriptor::SizeRule size;
            bool docked = false;
            // The rules are read afresh for each move, so the parts not set below go back as they
            // were.
            m_layout->GetAxisSpecs(axis, position, size, docked);
            // A docked rule counts from the view: the content scrolled since the start moves it back.
            const double moved =
                Axis(d, axis) - (docked ? Axis(scroll, axis) - Axis(m_dragStartScroll, axis) : 0);
            bool changed = false;
            if (m_dragMode <= 3) {
                if (m_dragFlags & (axis == 0 ? kHorizontal : kVertical)) {
                    // For a docked control, 20 units of pointer travel in the view while the
                    // content scrolled by 50 make d 70 and moved 20.
                    position.absolute = Axis(m_dragStartPosition, axis) + moved;
                    changed = true;
                }
            } else if (m_dragFlags & (axis == 0 ? kRightEdge : kBottomEdge)) {
                size.absolute = Axis(m_dragStartRuleSize, axis) + Axis(d, axis);
                changed = true;
            } else if (m_dragFlags & (axis == 0 ? kLeftEdge : kTopEdge)) {
                // Position and size change by opposite amounts, which holds the far edge still:
                // undocked at 100 with size 80, a d of 10 gives 110 and 70, and the end stays at
                // 180.
                position.absolute = Axis(m_dragStartPosition, axis) + moved;
                size.absolute = Axis(m_dragStartRuleSize, axis) - Axis(d, axis);
                changed = true;
            }
            if (changed)
                SetAxisLayoutRules(axis, position, size, docked);
        }
    } else if (m_dragMode == 6) {
        const RectT<double> range = parent ? parent->GetScrollRange() : GetScrollRange();
        const double dt = static_cast<double>(m_moveTime - m_previousMoveTime) / 1000.0;
        // Moves with the same time stamp are skipped without storing their offset: their travel
        // counts in the next move, and nothing is divided by zero.
        if (dt > 0) {
            const double start[2] = {range.x, range.y};
            const double extent[2] = {range.width, range.height};
            for (int32_t axis = 0; axis < 2; ++axis) {
                // The content follows the pointer: the offset moves against it.
                const double delta = Axis(m_dragOffset, axis) - Axis(d, axis);
                double& speed = m_glides[axis].dragSpeed;
                // Averaged with the last speed to even out jerks: 12 units in 0.05 s are 240, and
                // with an old speed of 100 the result is 170. After 0.2 s or more the old speed no
                // longer counts.
                speed = speed == 0 || dt >= 0.2 ? delta / dt : 0.5 * (delta / dt) + 0.5 * speed;
                if ((m_dragFlags & (axis + 1)) && delta != 0) {
                    PointT<double> offset = m_scrollOffset;
                    Axis(offset, axis) =
                        Bound(Axis(offset, axis) + delta, start[axis], start[axis] + extent[axis]);
                    SetScrollOffset(offset);
                }
            }
            m_dragOffset = d;
        }
    }

    if (m_dragMode == 1)
        TrackDropTarget(rootPoint);
    // In mode 1 the drop target scrolls instead of the parent. Without a target no edge is set, so
    // the loop at the end stops the parent's glides.
    if (m_dragMode == 1 && m_dropTarget) {
        scrollTarget = m_dropTarget;
        if (const int32_t scrollEdges = m_dropTarget->GetDropScrollEdges()) {
            const PointT<double> targetInRoot = m_dropTarget->GetPositionInRoot();
            const PointT<double> pointer{rootPoint.x - targetInRoot.x, rootPoint.y - targetInRoot.y};
            const RectT<double> client = m_dropTarget->GetClientRect(-1);
            const int32_t startBits[2] = {kLeftEdge, kTopEdge};
            const int32_t endBits[2] = {kRightEdge, kBottomEdge};
            const double low[2] = {client.x, client.y};
            const double high[2] = {client.x + client.width, client.y + client.height};
            for (int32_t axis = 0; axis < 2; ++axis) {
                const double at = Axis(pointer, axis);
                // Here the margin is the full 30 inside the client area, and the start edge wins
                // where the two margins overlap.
                if ((scrollEdges & startBits[axis]) && at < low[axis] + kScrollMargin) {
                    Axis(depth, axis) = low[axis] + kScrollMargin - at;
                    edges[axis][0] = true;
                } else if ((scrollEdges & endBits[axis]) && at >= high[axis] - kScrollMargin) {
                    Axis(depth, axis) = at - (high[axis] - kScrollMargin);
                    edges[axis][1] = true;
                }
            }
        }
    }

    if (scrollTarget) {
        const RectT<double> range = scrollTarget->GetScrollRange();
        const double lower[2] = {range.x, range.y};
        const double upper[2] = {range.x + range.width, range.y + range.height};
        for (int32_t axis = 0; axis < 2; ++axis) {
            if (!edges[axis][0] && !edges[axis][1]) {
                scrollTarget->StopGlide(axis);
                continue;
            }
            // Negative toward the start. A depth of 10 gives (10 + 1) * 15 = 165 units per second,
            // and the added 1 keeps the speed at 15 where the margin begins.
            const double speed = (Axis(depth, axis) + 1) * kScrollRate * (edges[axis][0] ? -1 : 1);
            // Passing self as the linked control makes StepGlides repeat this move while the
            // content shifts beneath a resting pointer.
            scrollTarget->StartGlide(axis, speed, upper[axis], lower[axis], self);
        }
    }
    OnDragMoved(param);
    m_inTrack = false;
    return S_OK;
}

// An unchanged target gets just OnDragOver. On a change the old target is left before the new one
// is entered, so at most one target at a time takes part in the drag.
void LControl::TrackDropTarget(const PointT<double>& rootPoint) {
    const RCPtr<LControl> self(this);
    const RCPtr<LRootWindow> rootWindow = GetRootWindowRef();
    RCPtr<LControl> target;
    if (rootWindow) {
        RCPtr<LControl> found;
        {
            // The dragged control lies under the pointer and would be hit itself. The guard ends
            // with this hit test, and FindDropTarget sets its own.
            const HitTestExclusionGuard guard(*this);
            PointT<int32_t> local;
            found = rootWindow->HitTest(rootPoint.GetRounded(), local, false);
        }
        if (found)
            target = found->FindDropTarget(self, rootPoint);
    }
    if (target == m_dropTarget) {
        if (target)
            target->OnDragOver(self, rootPoint);
        return;
    }
    if (const RCPtr<LControl> old = m_dropTarget) {
        // Otherwise the old target would scroll on after the pointer has left it.
        old->StopGlide(0);
        old->StopGlide(1);
        old->OnDragLeave(self);
    }
    m_dropTarget = target;
    if (rootWindow)
        rootWindow->SetCursor(LoadCursorByName(target ? kCursorDropMove : kCursorNoDrop));
    if (target) {
        target->OnDragEnter(self);
        target->OnDragOver(self, rootPoint);
    }
}

// Only mode 1 changed clipping and docking, so the other modes just stop the parent's glides. The
// layout is put back before the drop, so OnDrop meets a control placed in its parent's content
// again.
OVRESULT LControl::EndDragMove() {
    const RCPtr<LControl> self(this);
    if (m_dragMode != 1) {
        if (const RCPtr<LControl> parent = m_parent) {
            parent->StopGlide(0);
            parent->StopGlide(1);
        }
        return S_OK;
    }
    if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef())
        rootWindow->SetCursor(LoadCursorByName(kCursorArrow));
    if (!m_wasUnclipped)
        SetClipToParent(true);
    // The scroll at the release counts, not the one at the start: docked at 70 with the parent now
    // scrolled by 80, the control goes to 150 and does not jump in the view.
    const PointT<double> scroll = m_parent ? m_parent->m_scrollOffset : PointT<double>();
    const bool wasDocked[2] = {m_wasXDocked, m_wasYDocked};
    for (int32_t axis = 0; m_layout && axis < 2; ++axis) {
        if (wasDocked[axis])
            continue;
        LLayoutDescriptor::PositionRule position;
        LLayoutDescriptor::SizeRule size;
        bool docked = false;
        m_layout->GetAxisSpecs(axis, position, size, docked);
        position.absolute += Axis(scroll, axis);
        SetAxisLayoutRules(axis, position, size, false);
    }
    return DropOnTarget();
}

// Returns what OnDrop returns, or S_OK without a target. OnDragLeave follows the drop too, so the
// target can undo in one place what OnDragEnter did.
OVRESULT LControl::DropOnTarget() {
    const RCPtr<LControl> target = m_dropTarget;
    if (!target)
        return S_OK;
    const RCPtr<LControl> self(this);
    target->StopGlide(0);
    target->StopGlide(1);
    const OVRESULT result = target->OnDrop(self);
    target->OnDragLeave(self);
    m_dropTarget = nullptr;
    return result;
}

// A running glide just takes the new speed, bounds and link. Its time and carry stay, so calling
// this on each move loses no travel, and BeginIdleProcessing is called once for each
// EndIdleProcessing in StopGlide.
OVRESULT LControl::StartGlide(int32_t axis, double speed, double upper, double lower,
                              const RCPtr<LControl>& linked) {
    if (axis != 0 && axis != 1)
        return E_INVALIDARG;
    Glide& glide = m_glides[axis];
    glide.speed = speed;
    glide.upper = upper;
    glide.lower = lower;
    glide.linked = linked;
    if (!glide.active) {
        glide.active = true;
        glide.startTime = GetApplicationServices().GetElapsedSeconds();
        glide.carry = 0;
        BeginIdleProcessing();
    }
    return S_OK;
}

// Returns 1, which is S_FALSE, when the axis was not gliding; the link is dropped even then.
OVRESULT LControl::StopGlide(int32_t axis) {
    if (axis != 0 && axis != 1)
        return E_INVALIDARG;
    Glide& glide = m_glides[axis];
    glide.linked = nullptr;
    if (!glide.active)
        return 1;
    glide.active = false;
    glide.decelerate = false;
    EndIdleProcessing();
    return S_OK;
}

void LControl::StepGlides() {
    const RCPtr<LControl> self(this);
    IApplicationServices& application = GetApplicationServices();
    for (int32_t axis = 0; axis < 2; ++axis) {
        Glide& glide = m_glides[axis];
        if (!glide.active)
            continue;
        const double now = application.GetElapsedSeconds();
        const double dt = now - glide.startTime;
        // Content moves by whole units and the rest is carried over: 165 per second for 0.016 s is
        // 2.64, so the step is 3 and the carry -0.36; the next 2.64 makes 2.28, a step of 2.
        const double exact = glide.speed * dt + glide.carry;
        const double step = RoundHalfAwayFromZero(exact);
        glide.carry = exact - step;
        glide.startTime = now;
        if (step != 0) {
            PointT<double> offset = m_scrollOffset;
            Axis(offset, axis) = Bound(Axis(offset, axis) + step, glide.lower, glide.upper);
            SetScrollOffset(offset);
            // The dragged control follows the content that moved beneath the pointer.
            if (const RCPtr<LControl> linked = glide.linked) {
                PointT<int32_t> pointer;
                if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef())
                    pointer = rootWindow->GetCursorPosition();
                // Read after the scroll, which may have moved the control in the root, so that the
                // point is local to its new place.
                const PointT<int32_t> position = linked->GetPositionInRoot().GetRounded();
                linked->TrackDragMove(LPointWithModifiersParam::Create(
                    {pointer.x - position.x, pointer.y - position.y}, GetModifierKeys()));
            }
        }
        // The linked TrackDragMove may have stopped this glide, so active is tested again.
        if (glide.active && glide.decelerate &&
            application.GetTickCount() - m_releaseTime > kGlideCoastMilliseconds) {
            // Taken off the size of the speed, whatever its sign: a slowing of 8 turns -165 into
            // -157. Once it would reach or pass zero the glide stops, so it cannot run backwards.
            const double slowing = RoundHalfAwayFromZero(m_deceleration * dt);
            if (slowing >= std::fabs(glide.speed))
                StopGlide(axis);
            else
                glide.speed -= std::copysign(slowing, glide.speed);
        }
    }
}

} // namespace OV
