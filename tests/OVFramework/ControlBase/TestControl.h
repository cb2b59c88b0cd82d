#pragma once

#include "OVFramework/ControlBase/Control.h"

#include <string>

namespace OV {

// A plain control for the tests of the control base, made by ControlCreator like every control class.
class TestControl : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<TestControl>(out, parent, descriptor);
    }

    TestControl(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    // "name" and the children's trees in brackets, in insertion order, for comparing whole trees at once.
    std::string Tree() const {
        std::string tree = GetName().ToUTF8().GetBuffer();
        const ChildControlList& children = GetChildren();
        if (children.GetCount() == 0)
            return tree;
        tree += "[";
        for (uint32_t index = 0; index < children.GetCount(); ++index) {
            const auto* child =
                dynamic_cast<const TestControl*>(children.GetAt(index, kInsertionOrder).Get());
            tree += (index ? " " : "") + (child ? child->Tree() : std::string("?"));
        }
        return tree + "]";
    }
};

} // namespace OV
