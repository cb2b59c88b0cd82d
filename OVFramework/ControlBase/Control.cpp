#include "OVFramework/ControlBase/Control.h"

namespace OV {

LControl::LControl(const RCPtr<LControl>& parent, const WString& name) : m_name(name), m_parent(parent) {
    if (m_parent)
        m_parent->AddInternalReference();
}

LControl::~LControl() {
    if (m_parent)
        m_parent->RemoveInternalReference();
}

OVRESULT LControl::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    if (!descriptor)
        return E_INVALIDARG;
    m_descriptor = descriptor;
    return S_OK;
}

OVRESULT LControl::SetRootWindow(LRootWindow* rootWindow) {
    if (m_parent)
        return E_FAIL;
    m_rootWindow = rootWindow;
    return S_OK;
}

} // namespace OV
