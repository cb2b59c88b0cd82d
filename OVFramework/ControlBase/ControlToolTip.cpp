#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/ToolTip.h"

namespace OV {
namespace {

constexpr char16_t kToolTipName[] = u"toolTip";

} // namespace

RCPtr<LControl> LControl::FindToolTipProvider(const RCPtr<LControl>& control) {
    RCPtr<LControl> provider = control;
    while (provider && provider->GetToolTipText().IsEmpty() && provider->m_useParentToolTip &&
           provider->m_parent)
        provider = provider->m_parent;
    return provider && !provider->GetToolTipText().IsEmpty() ? provider : RCPtr<LControl>();
}

OVRESULT LControl::ShowToolTip(bool show) {
    const RCPtr<LControl> self(this);
    if (show) {
        // A tool tip hidden since the last idle pass still holds the name until then: it goes now, so that
        // a pointer that left and came back meets no tool tip on its way out.
        OnIdleCloseDeferred();
    }
    RCPtr<LControl> tip = FindChildByName(kToolTipName);
    if (!show) {
        if (auto* toolTip = dynamic_cast<IToolTip*>(tip.Get()))
            toolTip->Hide();
        return S_OK;
    }
    const WString text = GetToolTipText();
    if (text.IsEmpty())
        return S_OK;
    // A tool tip made before is shown again: a second child of the same name could not join this control.
    if (!tip) {
        const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory();
        const RCPtr<LControlDescriptor> descriptor =
            factory ? factory->FindControlDescriptor(kToolTipName) : RCPtr<LControlDescriptor>();
        if (!descriptor)
            return S_OK;
        factory->CreateControl(tip, descriptor, self);
    }
    auto* toolTip = dynamic_cast<IToolTip*>(tip.Get());
    if (!toolTip) {
        if (tip)
            tip->Close();
        return E_FAIL;
    }
    tip->SetValueFromText(text);
    toolTip->Show();
    return S_OK;
}

} // namespace OV
