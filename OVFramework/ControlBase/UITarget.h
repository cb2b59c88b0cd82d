#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <cstdint>

namespace OV {

class LPointWithModifiersParam;
class LMouseButtonParam;
class LMouseWheelParam;
class LKeyParam;

// What a root window calls on the control that input goes to. Until a control takes a kind of input,
// it answers 1: not handled.
class UITarget : public virtual LRefCountedObject {
public:
    virtual int32_t OnMouseEnter() { return 1; }
    virtual int32_t OnMouseMove(const RCPtr<LPointWithModifiersParam>&) { return 1; }
    virtual int32_t OnMouseDown(const RCPtr<LMouseButtonParam>&) { return 1; }
    virtual int32_t OnMouseUp(const RCPtr<LMouseButtonParam>&) { return 1; }
    virtual int32_t OnMouseLeave() { return 1; }
    virtual int32_t BeginButtonCapture(int32_t /*button*/, int32_t /*x*/, int32_t /*y*/) { return 1; }
    virtual int32_t OnCaptureLost() { return 1; }
    virtual int32_t OnKeyDown(const RCPtr<LKeyParam>&) { return 1; }
    // The vertical wheel, then the horizontal one.
    virtual int32_t OnMouseWheel(const RCPtr<LMouseWheelParam>&) { return 1; }
    virtual int32_t OnMouseHWheel(const RCPtr<LMouseWheelParam>&) { return 1; }
    // The parent's new size.
    virtual int32_t OnRelayout(int32_t /*width*/, int32_t /*height*/) { return 1; }
    virtual bool CanLoseFocus() { return true; }
    virtual int32_t OnFocusLost() { return 1; }
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::UITarget);
