/*
 * Turns drags, wheel turns and keys into a value from 0 to 1 and shows it as one of the skin's
 * frames. ReadSettings chooses between linear and radial drags; LayoutParts then derives the frame
 * count, pixel range and centre that the drag code needs. Drag moves write through
 * LControl::SetValue, because the knob's own SetValue holds values back while a drag runs.
 */
#include "OVFramework/Controls/Knob.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/Utilities/Graphics/Rounding.h"
#include "Platform/Window/VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OV {

namespace {

// Degrees into [0, 360), however far outside they lie.
double ReduceAngle(double degrees) {
    // The remainder keeps the sign of its input: -90 stays -90 and becomes 270.
    const double reduced = std::fmod(degrees, 360.0);
    return reduced < 0 ? reduced + 360.0 : reduced;
}

} // namespace

OVRESULT LKnob::Initialize() {
    const OVRESULT result = LControl::Initialize();
    if (Failed(result))
        return result;
    ReadSettings();
    SetValueRange(0, 127, 0);
    return S_OK;
}

// On false the value is left untouched, so a missing or non-finite setting keeps what the member
// held.
bool LKnob::ReadNumber(const char16_t* id, double& value) const {
    WString text;
    if (!GetCreateParam(id, text))
        return false;
    const double number = text.ToDouble();
    if (!std::isfinite(number))
        return false;
    value = number;
    return true;
}

void LKnob::ReadSettings() {
    WString text;
    // A range below 2 pixels leaves no step to quantize to.
    if (GetCreateParam(u"LINEAR_GESTURE_FULL_RANGE", text) && text.ToInt() >= 2)
        m_linearFullRange = text.ToInt();
    ReadNumber(u"RADIAL_GESTURE_START_ANGLE", m_startAngle);
    ReadNumber(u"RADIAL_GESTURE_END_ANGLE", m_endAngle);
    ReadNumber(u"FINE_ADJUST_MULTIPLIER", m_fineMultiplier);
    // Tested before the reduction, which turns 360 into 0: a range from 0 to 360 would otherwise
    // count as linear.
    m_radial = m_startAngle != 0 || m_endAngle != 0;
    m_startAngle = ReduceAngle(m_startAngle);
    m_endAngle = ReduceAngle(m_endAngle);
    // LinearStep divides by the multiplier, so it must not be 0.
    if (m_fineMultiplier == 0)
        m_fineMultiplier = 0.25;
}

OVRESULT LKnob::LayoutParts() {
    const int32_t count = static_cast<int32_t>(GetLookCount());
    m_frameCount = 0;
    // The frames end at the first missing look, and the overlays follow that gap. With looks 0 to
    // 30 present and 31 missing there are 31 frames, focus is 32 and disabled 33.
    while (m_frameCount < count && GetLook(m_frameCount))
        ++m_frameCount;
    const auto present = [&](int32_t index) {
        return index < count && GetLook(index);
    };
    m_focusOverlay = present(m_frameCount + 1) ? m_frameCount + 1 : -1;
    m_disabledOverlay = present(m_frameCount + 2) ? m_frameCount + 2 : -1;
    // Overlays otherwise change only with the state, so a state that is already on is applied
    // here.
    if (HasFocus())
        ApplyOverlay(m_focusOverlay, true);
    if (!IsEnabled(true))
        ApplyOverlay(m_disabledOverlay, true);
    m_fullRange = m_linearFullRange;
    // A whole number of pixels per frame: 31 frames give 4 * 31 = 124.
    if (m_fullRange == 0)
        m_fullRange = m_frameCount > 0
                          ? static_cast<int32_t>(RoundHalfAwayFromZero(128.0 / m_frameCount)) * m_frameCount
                          : 128;
    const RectT<double> client = GetClientRect(-1);
    m_centre = {static_cast<int32_t>(client.x + client.width * 0.5),
                static_cast<int32_t>(client.y + client.height * 0.5)};
    // A skin of another frame count shows the value in its own frames.
    OnValueChanged();
    return S_OK;
}

void LKnob::ApplyOverlay(int32_t overlay, bool show) {
    if (overlay < 0)
        return;
    const RCPtr<LLook>& look = GetLook(overlay);
    const LLookDescriptor* descriptor = look ? look->GetDescriptor().Get() : nullptr;
    const RCPtr<LVisualPartDescriptor> part = show && descriptor && descriptor->clientPart
                                                  ? descriptor->clientPart->part
                                                  : RCPtr<LVisualPartDescriptor>();
    // Goes into every frame, so that the overlay stays while the value changes frames.
    for (int32_t frame = 0; frame < m_frameCount; ++frame)
        ReplaceLookPart(part, false, frame);
}

// During a drag the value is only kept, the last one winning, and the current value is returned.
double LKnob::SetValue(double value) {
    if (m_leftDrag) {
        m_deferredValue = value;
        return GetValue();
    }
    return LControl::SetValue(value);
}

OVRESULT LKnob::OnValueChanged() {
    // With 64 frames, 0.5 gives 31.5 and so frame 32; 1 gives the last frame, 63.
    if (m_frameCount > 0)
        SelectLook(static_cast<int32_t>(RoundHalfAwayFromZero((m_frameCount - 1) * GetValue())));
    return S_OK;
}

OVRESULT LKnob::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    if (!conditions)
        return S_OK;
    const int32_t now = conditions->newConditions;
    if ((conditions->Changed() & kLeftDrag) && (now & kLeftDrag)) {
        // Starts from the press point, so the way covered before the drag began counts in the
        // first step.
        m_last = m_previous =
            PointT<double>{conditions->pressX - GetRect().x, conditions->pressY - GetRect().y}.GetRounded();
        if (m_radial)
            RadialValue(m_last);
        m_deferredValue = -1.0;
        ValueStep::SendCapture(*this, true);
    } else if (conditions->Changed() & kLeftDrag) {
        // -1 means that nothing was held back; values outside 0 to 1 are dropped.
        if (m_deferredValue >= 0 && m_deferredValue <= 1)
            LControl::SetValue(m_deferredValue);
        m_deferredValue = -1.0;
        ValueStep::SendCapture(*this, false);
    } else if ((conditions->Changed() & kHasFocus) && !(now & kHasFocus)) {
        m_valueStep.FocusLost(*this);
    }
    if (conditions->Changed() & kHasFocus)
        ApplyOverlay(m_focusOverlay, (now & kHasFocus) != 0);
    if (conditions->Changed() & kEnabled)
        ApplyOverlay(m_disabledOverlay, !(now & kEnabled));
    return S_OK;
}

OVRESULT LKnob::OnMouseMoved(const RCPtr<LPointWithModifiersParam>& param) {
    if (!param || !m_leftDrag)
        return S_OK;
    if (m_radial)
        RadialValue({param->x, param->y});
    else
        LinearStep({param->x, param->y});
    return S_OK;
}

void LKnob::LinearStep(const PointT<int32_t>& point) {
    bool fine = false;
    bool toggled = false;
    GetApplicationServices().GetKeyState(Platform::Window::VK_CONTROL, fine, toggled);
    int32_t dx = point.x - m_last.x;
    int32_t dy = point.y - m_last.y;
    // The trend over the last two moves, positive towards right and up. When the latest move goes
    // against it, the part pulling the wrong way is dropped: dx 2 and dy 5 with e at 3 count as +2
    // instead of -3.
    const int32_t e = (point.x - m_previous.x) - (point.y - m_previous.y);
    // A diagonal move counts along the axis it mostly follows.
    if (dx > 0 && dy > 0) {
        if (e > 0 && dx < dy)
            dy = 0;
        else if (e < 0 && dx > dy)
            dx = 0;
    } else if (dx < 0 && dy < 0) {
        if (e > 0 && dx < dy)
            dx = 0;
        else if (e < 0 && dx > dy)
            dy = 0;
    }
    // At least one step, so that a tiny range or a fine multiplier as large as it never divides by 0.
    double steps = std::max(1.0, m_fullRange - 1.0);
    double change = (dx - dy) / steps;
    if (fine) {
        change *= m_fineMultiplier;
        // A finer grid must go with the smaller change, or rounding would swallow it. With range
        // 128 and multiplier 0.25 a pixel moves 0.25 / 127, about one of the 511 steps.
        steps = std::max(1.0, m_fullRange / m_fineMultiplier - 1.0);
    }
    const double value = std::clamp(GetValue() + change, 0.0, 1.0);
    LControl::SetValue(RoundHalfAwayFromZero(steps * value) / steps);
    m_previous = m_last;
    m_last = point;
}

void LKnob::RadialValue(const PointT<int32_t>& point) {
    // The centre has no direction, so the value stays.
    if (point == m_centre)
        return;
    const double radians = std::atan2(double(point.y - m_centre.y), double(point.x - m_centre.x));
    // The quarter turn puts 0 degrees at the top, growing clockwise; straight right is 90.
    double angle = ReduceAngle((radians + std::numbers::pi / 2) * 180.0 / std::numbers::pi);
    const double start = m_startAngle;
    double end = m_endAngle;
    // The range passes the top: 225 to 135 becomes 225 to 495, and the top itself, 360, gives 135
    // / 270 = 0.5.
    if (end <= start)
        end += 360;
    if (angle <= start)
        angle += 360;
    // For that range the dead zone runs from 495 to 585 and splits at 540: 180 degrees gives 1,
    // 200 gives 0.
    double value = 0;
    if (start <= angle && angle <= end) {
        value = (angle - start) / (end - start);
        if (!(value >= 0 && value <= 1))
            return;
    } else {
        // The dead zone between the end and the start: the nearer end of the range.
        value = angle <= end + (start + 360 - end) * 0.5 ? 1 : 0;
    }
    LControl::SetValue(value);
}

int32_t LKnob::OnMouseWheelVertical(const RCPtr<LMouseWheelParam>& param) {
    return ValueStep::Wheel(*this, param);
}

int32_t LKnob::OnMouseWheelHorizontal(const RCPtr<LMouseWheelParam>& param) {
    return ValueStep::Wheel(*this, param);
}

int32_t LKnob::OnKey(const RCPtr<LKeyParam>& key) {
    // Keys go through the member that is also told when the focus leaves; the wheel uses none of
    // the knob's drag state.
    return m_valueStep.Key(*this, key);
}

} // namespace OV
