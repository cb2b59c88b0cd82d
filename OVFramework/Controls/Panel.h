#pragma once

#include "OVFramework/Controls/ScrollView.h"

namespace OV {

// The plain container of the control set ("Framework.Panel", "Framework.ScrollChannel",
// "Framework.ComboSlider.DropDownPanel"): a scroll view whose extent follows its content, with no margins,
// until its owner says otherwise.
class LPanel : public LScrollView {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LPanel>(out, parent, descriptor);
    }

    LPanel(const RCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name, kAutoSizeBoth) {}

protected:
    ~LPanel() override = default;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LPanel);
