#pragma once

#include "OVFramework/ControlBase/Control.h"

#include <string>
#include <vector>

namespace OV {

// A plain control for the tests of the control base, made by ControlCreator like every control class. It
// counts the instances alive, so that a test sees a tree go, and records what later concerns are asked.
class TestControl : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<TestControl>(out, parent, descriptor);
    }

    TestControl(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) { ++alive; }
    ~TestControl() override { --alive; }

    bool SetVisible(bool visible) override {
        visibleCalls.push_back(visible);
        return LControl::SetVisible(visible);
    }
    int32_t OnRelayout(int32_t width, int32_t height) override {
        ++relayouts;
        return LControl::OnRelayout(width, height);
    }
    OVRESULT OnIdle() override {
        ++idlePasses;
        return S_OK;
    }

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
            if (index)
                tree += ' ';
            tree += child ? child->Tree() : "?";
        }
        return tree + "]";
    }

    static inline int alive = 0;
    std::vector<bool> visibleCalls;
    int idlePasses = 0;
    int relayouts = 0;
};

} // namespace OV
