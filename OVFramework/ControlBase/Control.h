#pragma once

#include "OVFramework/ControlBase/ControlDescriptor.h"
#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

class LRootWindow;

// The base of every control of the skinned user interface. A control is made by the create function of its
// class (LControlFactory) from a description of the skin, as a child of its parent or as the top-level
// control of a root window.
class LControl : public virtual LRefCountedObject {
public:
    // The parent's reference is an internal reference of the parent, so that a parent holding its children
    // and the children holding their parent do not keep each other alive: the parent drops its children in
    // ReleaseInternalReferences.
    LControl(const RCPtr<LControl>& parent, const WString& name);

    const WString& GetName() const { return m_name; }
    const RCPtr<LControl>& GetParent() const { return m_parent; }
    // The description the control was built from; null until ApplyDescriptor.
    const RCPtr<LControlDescriptor>& GetDescriptor() const { return m_descriptor; }
    LRootWindow* GetRootWindow() const { return m_rootWindow; }

    // Takes the description: E_INVALIDARG for none, else 0.
    virtual OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor);
    // Makes the control the top-level control of the root window; E_FAIL for a control with a parent.
    virtual OVRESULT SetRootWindow(LRootWindow* rootWindow);

protected:
    ~LControl() override;

private:
    WString m_name;
    RCPtr<LControlDescriptor> m_descriptor;
    RCPtr<LControl> m_parent;
    LRootWindow* m_rootWindow = nullptr;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LControl);
