/*
 * Creates and copies the descriptions that make up a control tree, and sorts a description's
 * children. Create only records the parent; the caller still has to put the new description into
 * the parent's list with AddChild.
 */
#include "OVFramework/ControlBase/ControlDescriptor.h"

#include <algorithm>

namespace OV {

LControlDescriptor::LControlDescriptor(const WString& className, const WString& name,
                                       LControlDescriptor* parent)
    : m_className(className), m_name(name), m_parent(parent) {}

RCPtr<LControlDescriptor> LControlDescriptor::Create(const WString& className, const WString& name,
                                                     LControlDescriptor* parent) {
    return RCPtr<LControlDescriptor>(new LControlDescriptor(className, name, parent));
}

RCPtr<LControlDescriptor> LControlDescriptor::Copy() const {
    RCPtr<LControlDescriptor> copy = Create(m_className, m_name, m_parent);
    // Only the list is new: the children still return the original from GetParent. Skin, layout
    // and create parameters are shared objects too.
    for (uint32_t index = 0; index < m_children.GetCount(); ++index)
        copy->m_children.Add(*m_children.GetItem(index));
    copy->m_skin = m_skin;
    copy->m_layout = m_layout;
    copy->m_createParams = m_createParams;
    copy->m_createFunction = m_createFunction;
    return copy;
}

void LControlDescriptor::SortChildrenByLayoutOrder() {
    const auto order = [](const RCPtr<LControlDescriptor>& child) {
        // A null child or one without a layout counts as order 0. Orders 2, none, 1 become none,
        // 1, 2.
        return child && child->m_layout ? child->m_layout->layoutOrder : 0;
    };
    RCPtr<LControlDescriptor>* first = m_children.GetData();
    std::stable_sort(first, first + m_children.GetCount(),
                     [&](const RCPtr<LControlDescriptor>& a, const RCPtr<LControlDescriptor>& b) {
                         return order(a) < order(b);
                     });
}

} // namespace OV
