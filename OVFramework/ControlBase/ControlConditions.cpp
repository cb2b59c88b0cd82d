/*
 * Gathers a control's state into condition bits and announces each change of them.
 * UpdateConditions recomputes the bits, compares them with the last published set, and lets the
 * difference drive the cursor, drag moves, notifications and hover before going down to the
 * children. The setters for enabled, visible and hover override store their flag first and then
 * call it. The remaining code keeps a normalized value from 0 to 1, maps it to a linear or
 * logarithmic range, and manages the cursor shown over the control.
 */
#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/MenuItemUpdater.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationNames.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace OV {

namespace {

// The notifications of a change of the bits, in the order they are sent after "NID_CONDITION_CHANGE".
struct ConditionNotification {
    // A change in any one of these bits sends the notification, and it is sent once even if
    // several change together, as pressed and drag may.
    int32_t bits;
    const StoredNotificationName& name;
};
const ConditionNotification kConditionNotifications[] = {
    {LControl::kHasFocus, NID_HAS_FOCUS_CONDITION_CHANGE},
    {LControl::kContainsFocus, NID_CONTAINS_FOCUS_CONDITION_CHANGE},
    {LControl::kHover, NID_HOVER_CONDITION_CHANGE},
    {LControl::kCapture, NID_CAPTURE_CONDITION_CHANGE},
    {LControl::kLeftPressed | LControl::kLeftDrag, NID_LEFT_DRAG_CONDITION_CHANGE},
    {LControl::kMiddlePressed | LControl::kMiddleDrag, NID_MIDDLE_DRAG_CONDITION_CHANGE},
    {LControl::kRightPressed | LControl::kRightDrag, NID_RIGHT_DRAG_CONDITION_CHANGE},
    {LControl::kEnabled, NID_ENABLED_CONDITION_CHANGE},
    {LControl::kShowing, NID_VISIBLITY_CONDITION_CHANGE},
};

} // namespace

int32_t LControl::ComputeConditions() const {
    // Enabled and showing take the ancestors into account, so a change in a parent can alter a
    // child's bits. Hover can be forced by the override, while kPointerOver follows the pointer
    // flag alone.
    const std::pair<bool, int32_t> flags[] = {
        {m_hasFocus, kHasFocus},
        {m_containsFocus, kContainsFocus},
        {m_pointerOver, kPointerOver},
        {m_capture, kCapture},
        {m_leftPressed, kLeftPressed},
        {m_middlePressed, kMiddlePressed},
        {m_rightPressed, kRightPressed},
        {m_leftDrag, kLeftDrag},
        {m_middleDrag, kMiddleDrag},
        {m_rightDrag, kRightDrag},
        {IsEnabled(true), kEnabled},
        {IsShowing(true), kShowing},
        {m_pointerOver || m_hoverOverride, kHover},
    };
    int32_t bits = 0;
    for (const auto& [set, bit] : flags)
        bits |= set ? bit : 0;
    return bits;
}

OVRESULT LControl::UpdateConditions() {
    const int32_t bits = ComputeConditions();
    if (bits == m_conditionsParam->newConditions)
        return S_OK;
    // A listener may let go of the control.
    const RCPtr<LControl> self(this);
    // The listeners share the parameter and may change it: the decisions below read these copies.
    const int32_t before = m_conditionsParam->newConditions;
    m_conditionsParam->oldConditions = before;
    // Stored before anyone is told, so that a nested call from a listener compares against the new
    // bits and returns at once if nothing else has changed.
    m_conditionsParam->newConditions = bits;
    m_conditionsParam->pressX = m_pressPoint.x;
    m_conditionsParam->pressY = m_pressPoint.y;
    const int32_t changed = before ^ bits;
    // With before 0110 and bits 0011, changed is 0101, wentOn is 0001 and wentOff is 0100.
    const int32_t wentOn = bits & ~before;
    const int32_t wentOff = before & ~bits;

    if (m_cursor != 0) {
        if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef()) {
            // Capture holds the cursor steady. If the pointer leaves during capture nothing
            // happens here; the saved cursor comes back when capture ends with the pointer still
            // outside.
            if ((wentOn & kPointerOver) && !m_capture)
                m_restoreCursor = rootWindow->SetCursor(m_cursor);
            else if (((wentOff & kPointerOver) && !m_capture) || ((wentOff & kCapture) && !m_pointerOver))
                rootWindow->SetCursor(m_restoreCursor);
        }
    }
    // A drag move ends before the listeners hear of the change, but begins only after them, with
    // m_dragMode read again because they may have altered it.
    if (m_dragMode != 0 && (wentOff & kLeftDrag))
        EndDragMove();

    const RCPtr<LConditionsParam> param = m_conditionsParam;
    OnConditionsChanged(param);
    SendNotification(NID_CONDITION_CHANGE, param);
    for (const ConditionNotification& notification : kConditionNotifications) {
        if (changed & notification.bits)
            SendNotification(notification.name, param);
    }

    if (m_dragMode != 0 && (wentOn & kLeftDrag))
        BeginDragMove();

    // Hover moves to the control now under the pointer once this one no longer takes it.
    const bool hiddenUnderPointer = m_pointerOver && (changed & kShowing) && !IsShowing(true) && !m_capture;
    if (hiddenUnderPointer || ((wentOff & kCapture) && !m_pointerOver)) {
        if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef())
            rootWindow->UpdateHover();
    }

    if (changed & (kEnabled | kShowing)) {
        // Only these two bits depend on ancestors, so other changes stop here. Listeners may
        // remove children during the walk, hence the second range check: if 5 children shrink to 2
        // while index 4 is handled, 3 and 2 are skipped.
        for (uint32_t index = m_children.GetCount(); index-- > 0;) {
            if (index >= m_children.GetCount())
                continue;
            const RCPtr<LControl> child = m_children.GetAt(index, kInsertionOrder);
            child->UpdateConditions();
        }
    }
    return S_OK;
}

void LControl::SetHoverOverride(bool hoverOverride) {
    if (hoverOverride == m_hoverOverride)
        return;
    m_hoverOverride = hoverOverride;
    UpdateConditions();
}

bool LControl::IsShowing(bool withAncestors) const {
    for (const LControl* control = this; control; control = control->m_parent.Get()) {
        // A missing layout or an empty area counts as not showing. With ancestors, one such
        // control anywhere up the chain is enough.
        if (!control->m_layout || !control->m_layout->visible || !(control->m_rect.width > 0) ||
            !(control->m_rect.height > 0))
            return false;
        if (!withAncestors)
            break;
    }
    return true;
}

bool LControl::IsEnabled(bool withAncestors) const {
    for (const LControl* control = this; control; control = control->m_parent.Get()) {
        // Without its layout a control keeps the flag's default, enabled.
        if (control->m_layout && !control->m_layout->enabled)
            return false;
        if (!withAncestors)
            break;
    }
    return true;
}

OVRESULT LControl::SetEnabled(bool enabled) {
    if (!m_layout || enabled == m_layout->enabled)
        return S_OK;
    const RCPtr<LControl> self(this);
    // Set ahead of the focus calls and the update, so that IsEnabled already gives the new answer
    // while they run.
    m_layout->enabled = enabled;
    // Focus on this control or below it passes to the parent when the control is disabled.
    if (!enabled && (m_hasFocus || m_containsFocus) && m_parent)
        m_parent->SetFocus(true);
    if ((CanTakeFocus() || HasFocusableDescendant()) && m_parent && m_parent->m_hasFocus)
        SetFocus(true);
    UpdateConditions();
    InvalidateWhole();
    InvalidateUnclipped();
    return S_OK;
}

// Returns whether the control really shows, not the flag: after SetVisible(true) the result is
// still false if an ancestor is hidden or the area is empty. Without a layout nothing changes and
// the result is false.
bool LControl::SetVisible(bool visible) {
    if (m_layout && visible != m_layout->visible) {
        const RCPtr<LControl> self(this);
        // A hidden control paints nothing: its area is marked while it still shows.
        if (!visible) {
            InvalidateWhole();
            InvalidateUnclipped();
        }
        m_layout->visible = visible;
        if (visible) {
            if ((CanTakeFocus() || HasFocusableDescendant()) && m_parent && m_parent->m_hasFocus)
                SetFocus(true);
            InvalidateWhole();
            InvalidateUnclipped();
        } else if ((m_hasFocus || m_containsFocus) && m_parent) {
            m_parent->SetFocus(true);
        }
        UpdateConditions();
        LayOutLaterSiblings();
    }
    return IsShowing(true);
}

double LControl::SetValue(double value) {
    // NaN would pass both limits and, never equal to itself, announce itself again on every call.
    if (std::isnan(value))
        return m_value;
    // Clamping comes before the comparison, so setting 1.5 on a control already at 1 sends
    // nothing.
    value = std::clamp(value, 0.0, 1.0);
    if (value == m_value)
        return m_value;
    const RCPtr<LControl> self(this);
    m_value = value;
    OnValueChanged();
    const RCPtr<LValueParam> param(new LValueParam());
    // Read from the member rather than the argument, so a value changed again within
    // OnValueChanged is the one reported.
    param->value = m_value;
    param->scaledValue = NormalizedToValue(m_value);
    SendNotification(NID_VALUE_CHANGE, param);
    return m_value;
}

OVRESULT LControl::SetValueRange(double minimum, double maximum, int32_t scaleType) {
    if (scaleType != 0 && scaleType != 1)
        return E_INVALIDARG;
    // The logarithmic scale divides by the minimum and takes the logarithm of the ratio, so both
    // ends must be positive. The negated form also refuses NaN.
    if (scaleType == 1 && !(minimum > 0 && maximum > 0))
        return E_INVALIDARG;
    m_valueMinimum = minimum;
    m_valueMaximum = maximum;
    m_valueScaleType = scaleType;
    return S_OK;
}

// For a range of 10 to 1000, 0.5 gives 10 * 100^0.5 = 100 on the logarithmic scale and 990 * 0.5 +
// 10 = 505 on the linear one.
double LControl::NormalizedToValue(double normalized) const {
    if (m_valueScaleType == 1)
        return m_valueMinimum * std::pow(m_valueMaximum / m_valueMinimum, normalized);
    return (m_valueMaximum - m_valueMinimum) * normalized + m_valueMinimum;
}

double LControl::ValueToNormalized(double value) const {
    // The range may run backwards, but std::clamp needs its lower bound first. For a linear range
    // of 100 to 0, the value 25 gives (25 - 100) / (0 - 100) = 0.75.
    value =
        std::clamp(value, std::min(m_valueMinimum, m_valueMaximum), std::max(m_valueMinimum, m_valueMaximum));
    // Equal ends would make either formula below divide by zero.
    if (m_valueMinimum == m_valueMaximum)
        return 0;
    if (m_valueScaleType == 1)
        return std::log(value / m_valueMinimum) / std::log(m_valueMaximum / m_valueMinimum);
    return (value - m_valueMinimum) / (m_valueMaximum - m_valueMinimum);
}

OVRESULT LControl::SetValueFromText(const WString& text) {
    return SetText(text, true) ? S_OK : 1;
}

void LControl::SetCursor(uintptr_t cursor) {
    if (cursor == m_cursor)
        return;
    const uintptr_t previous = m_cursor;
    m_cursor = cursor;
    if (!m_pointerOver)
        return;
    // If a cursor of this control was already in place, m_restoreCursor holds the one to return to
    // and must not be overwritten. Only the change from no cursor saves what ApplyCursor returns.
    if (previous != 0)
        ApplyCursor();
    else
        m_restoreCursor = ApplyCursor();
}

uintptr_t LControl::ApplyCursor() {
    const RCPtr<LRootWindow>& rootWindow = GetRootWindowRef();
    if (!rootWindow)
        return 0;
    // A cursor of 0 means the control has none of its own, so the default arrow is applied.
    return rootWindow->SetCursor(m_cursor != 0 ? m_cursor : LoadCursorByName(kCursorDefaultArrow));
}

const RCPtr<LMenuItemUpdater>& LControl::GetMenuItemUpdater() {
    if (!m_menuItemUpdater) {
        m_menuItemUpdater = RCPtr<LMenuItemUpdater>(new LMenuItemUpdater(RCPtr<LControl>(this)));
        // The updater is given a reference to this control, which is counted as internal, just as
        // Add counts a child's link to its parent.
        AddInternalReference();
    }
    return m_menuItemUpdater;
}

} // namespace OV
