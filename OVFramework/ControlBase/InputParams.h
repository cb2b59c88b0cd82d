#pragma once

#include "OVFramework/ControlBase/MenuDescriptor.h"
#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/System/KeyCode.h"
#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"
#include "OVFramework/Utilities/Storage/ReuseAllocator.h"

#include <cstdint>

namespace OV {

class LControl;

// The input that travels from the OS window through the root window to the controls, and on as the data of
// the notifications the controls send. Receivers read the fields; one that keeps a parameter holds its own
// reference. The mouse parameters come from pools of their own, made on first use and used on the UI thread.

// A point in the receiving control's coordinates.
class LPointParam : public virtual LRefCountedObject {
public:
    int32_t x = 0;
    int32_t y = 0;
};

// Modifier bits: 0x01 Ctrl, 0x08 Shift, 0x40 Alt.
class LPointWithModifiersParam : public LPointParam,
                                 public ReuseAllocated<LPointWithModifiersParam, 64, false> {
public:
    static RCPtr<LPointWithModifiersParam> Create(const PointT<int32_t>& point, int32_t modifiers);

    int32_t modifiers = 0;
};

// Buttons: 1 left, 2 middle, 4 right.
class LMouseButtonParam : public LPointWithModifiersParam,
                          public ReuseAllocated<LMouseButtonParam, 64, false> {
public:
    using ReuseAllocated<LMouseButtonParam, 64, false>::operator new;
    using ReuseAllocated<LMouseButtonParam, 64, false>::operator delete;

    static constexpr int32_t kLeft = 1;
    static constexpr int32_t kMiddle = 2;
    static constexpr int32_t kRight = 4;

    static RCPtr<LMouseButtonParam> Create(int32_t button, const PointT<int32_t>& point, int32_t modifiers,
                                           int32_t doubleClick, int32_t heldButtons);

    int32_t button = 0;
    // 1 when the press was a double click or the release follows one.
    int32_t doubleClick = 0;
    // The buttons still down when the event was made.
    int32_t heldButtons = 0;
};

// Wheel codes: 0 vertical toward the user, 1 away from the user, 2 horizontal to the left, 3 to the right.
// The point is in the root window's client coordinates.
class LMouseWheelParam : public LPointWithModifiersParam, public ReuseAllocated<LMouseWheelParam, 64, false> {
public:
    using ReuseAllocated<LMouseWheelParam, 64, false>::operator new;
    using ReuseAllocated<LMouseWheelParam, 64, false>::operator delete;

    static RCPtr<LMouseWheelParam> Create(const PointT<int32_t>& point, int32_t modifiers, int32_t wheelCode);

    int32_t wheelCode = 0;
};

// A key on its way to the control that handles it.
class LKeyParam : public virtual LRefCountedObject {
public:
    static RCPtr<LKeyParam> Create(uint32_t keyWord, uint32_t sideModifiers, uint32_t keyData,
                                   int32_t stayInside);

    KeyCode key;
    // 1 for every key of the OS window: Tab navigation wraps inside the control that handles it. 0 in the Tab
    // that Ctrl+Tab hands to the parent.
    int32_t stayInside = 1;
    // Every control that passed the key on unhandled, in order.
    RCPtrArray<LControl, 1, 0> path;

protected:
    ~LKeyParam() override;
};

// The data of a menu's command: the menu in which the item was chosen (for a submenu its parent item) and
// the item's index there.
class LMenuActivationParam : public virtual LRefCountedObject,
                             public ReuseAllocated<LMenuActivationParam, 64, false> {
public:
    LMenuActivationParam(const RCPtr<LMenuDescriptor>& menu, int32_t itemIndex)
        : menu(menu), itemIndex(itemIndex) {}

    RCPtr<LMenuDescriptor> menu;
    int32_t itemIndex = 0;
};

// The modifier bits (0x01 Ctrl, 0x08 Shift, 0x40 Alt) from the application's key states.
int32_t GetModifierKeys();

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LPointParam);
OV_CLASS_TYPE_NAME(OV::LPointWithModifiersParam);
OV_CLASS_TYPE_NAME(OV::LMouseButtonParam);
OV_CLASS_TYPE_NAME(OV::LMouseWheelParam);
OV_CLASS_TYPE_NAME(OV::LKeyParam);
OV_CLASS_TYPE_NAME(OV::LMenuActivationParam);
