#pragma once

#include "OVFramework/ControlBase/Control.h"

namespace OV {

// A token that the user drags onto the drop targets of its window ("Framework.FileDropper"). A press drags it
// at once, freely on both axes; the drop targets under the pointer see it come, pass and drop, and read its
// text. When the drag ends, wherever the button comes up (the held button grabs the pointer for the window),
// its parent closes it at the next idle pass. The drag stays inside the program: the token never reaches
// another program, and files dragged from elsewhere are not taken.
class LFileDropper : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LFileDropper>(out, parent, descriptor);
    }

    LFileDropper(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    // The drop, then the parent closes the token at the next idle pass.
    OVRESULT EndDragMove() override;
    // The left press makes the token a free drag with drop targets, without a threshold.
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    // Never focusable, always visible.
    OVRESULT LayoutParts() override;

    // What the token carries to the targets it is dropped on; empty until its owner sets it.
    const WString& GetDropText() const { return m_dropText; }
    void SetDropText(const WString& text) { m_dropText = text; }

protected:
    ~LFileDropper() override = default;

private:
    WString m_dropText;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFileDropper);
