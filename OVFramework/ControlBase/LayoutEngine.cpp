/*
 * Turns a control's position and size rules into a pixel rectangle, working on one axis at a time.
 * For each axis ComputeLayoutRect builds an AxisFrames, which gathers the rectangles the rules may
 * refer to, and hands it to LayOutAxis. The position is worked out before the size, because a size
 * that is not fixed is measured from the position to an end point. Named references read the
 * sibling's present rectangle, so a sibling has to be laid out before the controls that refer to
 * it.
 */
#include "OVFramework/ControlBase/LayoutEngine.h"

#include "OVFramework/ControlBase/Control.h"

namespace OV {

namespace {

struct Reference {
    double origin = 0;
    double size = 0;
};

// The frames and siblings one axis of a control refers to.
class AxisFrames {
public:
    AxisFrames(int axis, const LControl* parent, const RectT<double>& outer, const PointT<double>& clientSize,
               const PointT<double>& referencePoint)
        : m_axis(axis), m_parent(parent) {
        if (parent) {
            const RectT<double> client = parent->GetClientRect(-1);
            const RectT<double>& rect = parent->GetRect();
            // Positions count from the client area's corner, so the parent's whole rectangle
            // starts at minus the client offset: a client area at x 4 puts frame 0 at -4.
            m_frame0 = {axis == 0 ? -client.x : -client.y, axis == 0 ? rect.width : rect.height};
            m_frame1 = {0, axis == 0 ? client.width : client.height};
            m_scroll = axis == 0 ? parent->GetScrollOffset().x : parent->GetScrollOffset().y;
        } else {
            m_frame0 = {axis == 0 ? outer.x : outer.y, axis == 0 ? outer.width : outer.height};
            m_frame1 = {0, axis == 0 ? clientSize.x : clientSize.y};
            m_namedOrigin = axis == 0 ? referencePoint.x : referencePoint.y;
        }
    }

    Reference Frame0() const { return m_frame0; }
    Reference Frame1() const { return m_frame1; }
    // The sibling of that name as it lies now, less the scroll when it is docked on the axis; nothing
    // found is a reference at 0 of size 0. A hidden sibling takes no room: what is placed against it
    // closes up to its place.
    Reference Named(const WString& name) const {
        // Without a parent no name is looked up: every name means the reference point, and its
        // size of 0 cancels the relative part of a rule.
        if (!m_parent)
            return {m_namedOrigin, 0};
        const RCPtr<LControl> sibling = m_parent->FindChildByName(name);
        if (!sibling)
            return {};
        const RectT<double>& rect = sibling->GetRect();
        Reference reference{m_axis == 0 ? rect.x : rect.y, m_axis == 0 ? rect.width : rect.height};
        const LLayoutDescriptor* layout = sibling->GetLayout().Get();
        if (layout && (m_axis == 0 ? layout->xDocked : layout->yDocked))
            reference.origin -= m_scroll;
        if (layout && !layout->visible)
            reference.size = 0;
        return reference;
    }
    double Scroll() const { return m_scroll; }

private:
    int m_axis;
    const LControl* m_parent;
    Reference m_frame0;
    Reference m_frame1;
    double m_namedOrigin = 0;
    double m_scroll = 0;
};

// Position and size of one axis, the anchor point moved to the position and docking applied.
void LayOutAxis(const AxisFrames& frames, const LLayoutDescriptor::PositionRule& positionRule,
                const LLayoutDescriptor::SizeRule& sizeRule, bool docked, double& position, double& size) {
    const Reference positionReference = positionRule.reference == LLayoutDescriptor::kPositionFrame0
                                            ? frames.Frame0()
                                        : positionRule.reference == LLayoutDescriptor::kPositionFrame1
                                            ? frames.Frame1()
                                            : frames.Named(positionRule.referenceName);
    // Only the relative share is rounded here. With relative 0.5, size 101, absolute 3 and origin
    // 0, 50.5 becomes 51 and the position 54.
    position = RoundHalfAwayFromZero(positionRule.relative * positionReference.size) + positionRule.absolute +
               positionReference.origin;

    const double anchor = positionRule.anchor;
    size = 0;
    if (sizeRule.reference == LLayoutDescriptor::kSizeFixed) {
        size = sizeRule.absolute < 0 ? 0 : sizeRule.absolute;
    } else {
        const Reference reference = sizeRule.reference == LLayoutDescriptor::kSizeFrame0 ? frames.Frame0()
                                    : sizeRule.reference == LLayoutDescriptor::kSizeFrame1
                                        ? frames.Frame1()
                                        : frames.Named(sizeRule.referenceName);
        const double end =
            RoundHalfAwayFromZero(sizeRule.relative * reference.size) + reference.origin + sizeRule.absolute;
        const double distance = end - position;
        // Position still means the anchor point here, and end is the edge to reach. With anchor
        // 0.5, position 50 and end 80, the distance 30 gives size 60, and the control then spans
        // 20 to 80. An anchor lying on the edge to be reached leaves the size at 0, which also
        // keeps the divisor from being 0.
        if (distance > 0 && anchor >= 0 && anchor < 1)
            size = distance / (1 - anchor);
        else if (distance < 0 && anchor > 0 && anchor <= 1)
            size = distance / -anchor;
    }
    position -= anchor * size;
    // The scroll is added last, so that it moves the control without changing a size measured from
    // the position.
    if (docked)
        position += frames.Scroll();
}

} // namespace

OVRESULT ComputeLayoutRect(const LLayoutDescriptor* rules, const LControl* parent, const RectT<double>& outer,
                           const PointT<double>& clientSize, const PointT<double>& referencePoint,
                           RectT<double>& result) {
    if (!rules)
        return E_INVALIDARG;
    LayOutAxis(AxisFrames(0, parent, outer, clientSize, referencePoint), rules->xPosition, rules->xSize,
               rules->xDocked, result.x, result.width);
    LayOutAxis(AxisFrames(1, parent, outer, clientSize, referencePoint), rules->yPosition, rules->ySize,
               rules->yDocked, result.y, result.height);
    // Rounding waits until both axes are done, so the anchor shift works with the unrounded size.
    result.RoundToPixels();
    return S_OK;
}

} // namespace OV
