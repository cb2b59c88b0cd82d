#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"

#include <string>

namespace OV {

// A control that builds its children through the factory of the running test and holds them, as the
// control base will.
class TestControl : public LControl {
public:
    // The factory the create function builds children with; set by the test.
    static inline LControlFactory* factory = nullptr;

    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        RCPtr<TestControl> control(new TestControl(parent, descriptor->GetName()));
        control->ApplyDescriptor(descriptor);
        const LControlDescriptor::Children& children = descriptor->GetChildren();
        for (uint32_t index = 0; index < children.GetCount(); ++index) {
            RCPtr<LControl> child;
            if (factory->CreateControl(child, *children.GetItem(index), control))
                control->m_children.Add(child);
        }
        out = control;
        return out;
    }

    OVRESULT ReleaseInternalReferences() override {
        m_children.Clear();
        return S_OK;
    }

    const RCPtrArray<LControl, 1, 0>& GetChildren() const { return m_children; }

    // The child of that name; null when there is none.
    RCPtr<LControl> FindChild(const char16_t* name) const {
        for (uint32_t index = 0; index < m_children.GetCount(); ++index) {
            if ((*m_children.GetItem(index))->GetName() == name)
                return *m_children.GetItem(index);
        }
        return RCPtr<LControl>();
    }

    // "name" and the children's trees in brackets, for comparing whole trees at once.
    std::string Tree() const {
        std::string tree = GetName().ToUTF8().GetBuffer();
        if (m_children.GetCount() == 0)
            return tree;
        tree += "[";
        for (uint32_t index = 0; index < m_children.GetCount(); ++index) {
            const auto* child = dynamic_cast<const TestControl*>(m_children.GetItem(index)->Get());
            tree += (index ? " " : "") + (child ? child->Tree() : std::string("?"));
        }
        return tree + "]";
    }

private:
    using LControl::LControl;

    RCPtrArray<LControl, 1, 0> m_children;
};

} // namespace OV
