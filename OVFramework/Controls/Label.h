#pragma once

#include "OVFramework/ControlBase/Control.h"

namespace OV {

// The static text control ("Framework.Label"): it shows its text through its look and never takes the focus.
class LLabel : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LLabel>(out, parent, descriptor);
    }

    LLabel(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    // Also run when a new skin is applied, which may make the control focusable again.
    OVRESULT LayoutParts() override;
    // The whole text when its first line does not fit the look's text area, else the "TOOLTIP" string.
    const WString& GetToolTipText() const override;
    // A label shows its text alone: with nothing but blanks it has nothing to show and asks for no room.
    bool TextNeedsRoom() const override;

protected:
    ~LLabel() override = default;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LLabel);
