#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/InputParams.h"

#include <cstdint>

namespace OV {

// The unit steps of a value control, shared by the slider and the knob: the arrow keys and the wheel move
// the scaled value by one unit of the range, through the control's own SetValue (so that a control that
// defers values while dragged defers these too). The arrow keys also tell the owner when the first one
// goes down and when one comes up: "NID_VALUE_CHANGE_KEY_DOWN" and "NID_VALUE_CHANGE_KEY_UP" with the key
// parameter, the key-up without data when the focus leaves while a key is down.
class ValueStep {
public:
    // The scaled value plus the units, back to 0..1 and clamped, through the control's SetValue.
    static void Step(LControl& control, double units);
    // One unit up for the wheel turned away from the user (1) or to the right (3), else one down. 0.
    static int32_t Wheel(LControl& control, const RCPtr<LMouseWheelParam>& param);
    // "NID_VALUE_CHANGE_CAPTURE" with a held bool: true when a drag takes the value, false when it ends.
    static void SendCapture(LControl& control, bool captured);

    // Right and Up step up, Left and Down down, pressed without modifiers; the release of any of them ends
    // the key-down. 0 for those keys, 1 for any other.
    int32_t Key(LControl& control, const RCPtr<LKeyParam>& key);
    // The focus left the control: a key that was down comes up, without data.
    void FocusLost(LControl& control);
    bool IsKeyDown() const { return m_keyDown; }

private:
    bool m_keyDown = false;
};

} // namespace OV
