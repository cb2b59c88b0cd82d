/*
 * Turns arrow keys and wheel turns into steps of one unit, all applied by Step. Key and FocusLost
 * share m_keyDown: the first press sets it, so auto-repeat steps on without another key-down
 * notification, and a release or the loss of focus clears it.
 */
#include "OVFramework/Controls/ValueStep.h"

#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/Holder.h"
#include "Platform/Window/VirtualKeys.h"

#include <algorithm>

namespace OV {

namespace {

bool IsArrow(uint32_t virtualKey) {
    return virtualKey == Platform::Window::VK_RIGHT || virtualKey == Platform::Window::VK_UP ||
           virtualKey == Platform::Window::VK_LEFT || virtualKey == Platform::Window::VK_DOWN;
}

} // namespace

void ValueStep::Step(LControl& control, double units) {
    // On a linear range 0..200, 0.5 scales to 100, one unit makes 101, and that goes back as
    // 0.505.
    const double scaled = control.NormalizedToValue(control.GetValue()) + units;
    control.SetValue(std::clamp(control.ValueToNormalized(scaled), 0.0, 1.0));
}

int32_t ValueStep::Wheel(LControl& control, const RCPtr<LMouseWheelParam>& param) {
    const bool up = param && (param->wheelCode == 1 || param->wheelCode == 3);
    Step(control, up ? 1.0 : -1.0);
    return 0;
}

void ValueStep::SendCapture(LControl& control, bool captured) {
    control.SendNotification(NID_VALUE_CHANGE_CAPTURE, LHolder<bool>::Create(captured));
}

int32_t ValueStep::Key(LControl& control, const RCPtr<LKeyParam>& key) {
    if (!key)
        return 1;
    const uint32_t word = key->key.keyWord;
    const uint32_t virtualKey = key->key.GetVirtualKey();
    if ((word & KeyCode::kEmpty) != 0 || !IsArrow(virtualKey))
        return 1;
    // Tested before the modifiers, so a release with Shift held still ends the key-down.
    if ((word & KeyCode::kKeyDown) == 0) {
        m_keyDown = false;
        control.SendNotification(NID_VALUE_CHANGE_KEY_UP, key);
        return 0;
    }
    if (word != KeyCode::Pressed(virtualKey))
        return 1;
    // Keeps the control alive for Step should a handler of the notification drop its last other
    // reference.
    const RCPtr<LControl> self(&control);
    if (!m_keyDown) {
        m_keyDown = true;
        control.SendNotification(NID_VALUE_CHANGE_KEY_DOWN, key);
    }
    Step(control,
         virtualKey == Platform::Window::VK_RIGHT || virtualKey == Platform::Window::VK_UP ? 1.0 : -1.0);
    return 0;
}

void ValueStep::FocusLost(LControl& control) {
    if (!m_keyDown)
        return;
    // Cleared before sending, so a handler that leads back here sends no second key-up.
    m_keyDown = false;
    control.SendNotification(NID_VALUE_CHANGE_KEY_UP, nullptr);
}

} // namespace OV
