#pragma once

#include "OVFramework/ControlBase/LayoutDescriptor.h"
#include "OVFramework/ControlBase/SkinDescriptor.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"

namespace OV {

class LControl;
class LControlDescriptor;

// Makes a control of one class from its description, as a child of parent (none for a top-level control);
// fills out with the control, or leaves it empty.
using ControlCreateFunction = RCPtr<LControl>& (*)(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                                   const RCPtr<LControlDescriptor>& descriptor);

// The description of one control of a skin, or the root of a skin (class "Application", named after the
// application, no layout rules).
class LControlDescriptor : public virtual LRefCountedObject {
public:
    using Children = RCPtrArray<LControlDescriptor, 1, 0>;

    // The parent owns its children: the new description does not hold it.
    static RCPtr<LControlDescriptor> Create(const WString& className, const WString& name,
                                            LControlDescriptor* parent);

    // A new description with the same fields; the children are the same descriptions.
    RCPtr<LControlDescriptor> Copy() const;

    void AddChild(const RCPtr<LControlDescriptor>& child) { m_children.Add(child); }
    void SetLayout(const RCPtr<LLayoutDescriptor>& layout) { m_layout = layout; }
    void SetSkin(const RCPtr<LSkinDescriptor>& skin) { m_skin = skin; }
    void SetCreateParams(const RCPtr<LStringTable>& createParams) { m_createParams = createParams; }
    void SetName(const WString& name) { m_name = name; }
    void SetCreateFunction(ControlCreateFunction createFunction) { m_createFunction = createFunction; }
    // Orders the children by layout order; equal orders keep their order.
    void SortChildrenByLayoutOrder();

    const WString& GetClassName() const { return m_className; }
    const WString& GetName() const { return m_name; }
    LControlDescriptor* GetParent() const { return m_parent; }
    const Children& GetChildren() const { return m_children; }
    const RCPtr<LSkinDescriptor>& GetSkin() const { return m_skin; }
    const RCPtr<LLayoutDescriptor>& GetLayout() const { return m_layout; }
    // The control's create parameters by identifier; may be null.
    const RCPtr<LStringTable>& GetCreateParams() const { return m_createParams; }
    // Null until the first creation looked the class up.
    ControlCreateFunction GetCreateFunction() const { return m_createFunction; }

private:
    LControlDescriptor(const WString& className, const WString& name, LControlDescriptor* parent);

    WString m_className;
    WString m_name;
    LControlDescriptor* m_parent;
    Children m_children;
    RCPtr<LSkinDescriptor> m_skin;
    RCPtr<LLayoutDescriptor> m_layout;
    RCPtr<LStringTable> m_createParams;
    ControlCreateFunction m_createFunction = nullptr;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LControlDescriptor);
