#pragma once

#include "OVFramework/ControlBase/Control.h"

#include <cstdint>

namespace OV {

// A bar that the user drags to resize its neighbours: the sibling that its position rule names (the control
// before it) grows or shrinks with it, and the siblings laid out after it follow through their rules. The
// drag stops where the control before it or a later sibling whose rules name the bar would leave its
// minimum or maximum size. While dragged the bar is placed absolutely; at the end it names the control
// before it again. Looks: 0 normal, 1 pointer over (or dragged with the pointer off the bar), 2 dragged with
// the pointer over it, 3 to 5 the same with the focus, 6 disabled.
class LSplitterBase : public LControl {
public:
    // 0: a horizontal bar that moves up and down; 1: a vertical bar that moves left and right.
    enum Orientation : int32_t { kHorizontalBar = 0, kVerticalBar = 1 };

    LSplitterBase(const RCPtr<LControl>& parent, const WString& name, int32_t orientation)
        : LControl(parent, name), m_orientation(orientation) {}

    // Frees the bar from the control before it and computes the range it may move in.
    OVRESULT BeginDragMove() override;
    // The control before the bar takes the displacement as its size.
    OVRESULT OnDragMoved(const RCPtr<LPointWithModifiersParam>& param) override;
    // The bar names the control before it again.
    OVRESULT EndDragMove() override;
    // On the drag axis the pointer stays where the bar keeps within its range.
    void AdjustDragArea(RectT<double>& area) override;
    // The left drag moves the bar on its axis, scrolling the parent near its edges; the look follows.
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    // The size cursor of the bar's direction.
    OVRESULT Initialize() override;

    int32_t GetOrientation() const { return m_orientation; }
    // The range of the bar's position on its drag axis, computed when a drag begins.
    double GetDragMinimum() const { return m_dragMinimum; }
    double GetDragMaximum() const { return m_dragMaximum; }
    // The control before the bar, held only while a drag runs.
    const RCPtr<LControl>& GetLinkedControl() const { return m_linked; }

protected:
    ~LSplitterBase() override = default;

private:
    // 1 (Y) for a horizontal bar, 0 (X) for a vertical one.
    int32_t DragAxis() const { return m_orientation == kHorizontalBar ? 1 : 0; }
    // A later sibling whose rules name the bar keeps within its own limits.
    void NarrowBySibling(const LControl& sibling, double position);
    void UpdateLook();

    int32_t m_orientation;
    double m_dragMinimum = 0;
    double m_dragMaximum = 0x1p52;
    float m_savedRelative = 0;
    double m_savedAbsolute = 0;
    RCPtr<LControl> m_linked;
    double m_linkedSize = 0;
    // Where the bar was grabbed, from its start on the drag axis: the pointer's range is the bar's shifted by
    // it.
    double m_grabOffset = 0;
};

// The horizontal bar ("Framework.SplitterH"), dragged up and down.
class LSplitterH : public LSplitterBase {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LSplitterH>(out, parent, descriptor);
    }

    LSplitterH(const RCPtr<LControl>& parent, const WString& name)
        : LSplitterBase(parent, name, kHorizontalBar) {}

protected:
    ~LSplitterH() override = default;
};

// The vertical bar ("Framework.SplitterV"), dragged left and right.
class LSplitterV : public LSplitterBase {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LSplitterV>(out, parent, descriptor);
    }

    LSplitterV(const RCPtr<LControl>& parent, const WString& name)
        : LSplitterBase(parent, name, kVerticalBar) {}

protected:
    ~LSplitterV() override = default;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LSplitterBase);
OV_CLASS_TYPE_NAME(OV::LSplitterH);
OV_CLASS_TYPE_NAME(OV::LSplitterV);
