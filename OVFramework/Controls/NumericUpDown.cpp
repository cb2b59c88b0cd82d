/*
 * Typed text, the two buttons and the Up and Down keys all end in SetScaledValue, which clamps a
 * number into the range and stores it as the normalized value. OnValueChanged goes the other way
 * and writes that value into the text box as rounded text. The parts are looked up and subscribed
 * to in Initialize; a part that is not found stays null, and the code that uses it skips it.
 */
#include "OVFramework/Controls/NumericUpDown.h"

#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "Platform/Window/VirtualKeys.h"

#include <algorithm>
#include <cmath>

namespace OV {

namespace {

constexpr uint32_t kUpKey = KeyCode::Pressed(Platform::Window::VK_UP);
constexpr uint32_t kDownKey = KeyCode::Pressed(Platform::Window::VK_DOWN);

} // namespace

WString LNumericUpDown::FormatValue(double value) {
    return FormatDouble(std::round(value), 0);
}

OVRESULT LNumericUpDown::Initialize() {
    const OVRESULT result = LPanel::Initialize();
    m_textBox = DynamicRCPtrCast<LTextBox>(FindChildByName(u"textBox"));
    m_upButton = DynamicRCPtrCast<LButton>(FindChildByName(u"buttonUp"));
    m_downButton = DynamicRCPtrCast<LButton>(FindChildByName(u"buttonDown"));
    for (const RCPtr<LButton>& button : {m_upButton, m_downButton}) {
        if (button)
            button->SetAutoRepeat(true);
    }
    UpdateFilter();
    m_numericHandler = LNotificationHandler<LNumericUpDown>::Create(this);
    // Each registration is tried even after an earlier one failed; one failure is enough to turn
    // the final result into E_FAIL.
    bool registered = true;
    if (m_textBox) {
        registered &= Succeeded(m_numericHandler->RegisterHandler(&LNumericUpDown::OnTextBoxValidating,
                                                                  m_textBox, NID_TEXTBOX_VALIDATING));
        registered &= Succeeded(m_numericHandler->RegisterHandler(&LNumericUpDown::OnTextBoxValidated,
                                                                  m_textBox, NID_TEXTBOX_VALIDATED));
    }
    for (const RCPtr<LButton>& button : {m_upButton, m_downButton}) {
        if (button)
            registered &= Succeeded(m_numericHandler->RegisterHandler(&LNumericUpDown::OnButtonRepeat, button,
                                                                      NID_BUTTON_AUTOREPEAT));
    }
    return registered ? result : E_FAIL;
}

OVRESULT LNumericUpDown::LayoutParts() {
    SetNotFocusable(false);
    for (const RCPtr<LButton>& button : {m_upButton, m_downButton}) {
        if (button)
            button->SetNotFocusable(true);
    }
    return S_OK;
}

// Whether a minus sign is needed depends on the range, so this runs again after each accepted
// range change.
void LNumericUpDown::UpdateFilter() {
    if (m_textBox)
        m_textBox->SetFilter(Minimum() < 0 ? WString(u"0123456789-") : WString(u"0123456789"), true);
}

// With the range 0 to 100, 120 becomes 100 before it is normalized. The clamp needs its lower
// bound first, which Minimum and Maximum ensure even for a range given in descending order.
void LNumericUpDown::SetScaledValue(double value) {
    SetValue(ValueToNormalized(std::clamp(value, Minimum(), Maximum())));
}

// Text without a number is no failure: it counts as 0, which a range of 5 to 10 turns into 5.
OVRESULT LNumericUpDown::SetValueFromText(const WString& text) {
    SetScaledValue(text.ToDouble());
    return S_OK;
}

OVRESULT LNumericUpDown::OnValueChanged() {
    if (!m_textBox)
        return S_OK;
    // The local reference keeps the text box alive through both calls, whatever their
    // notifications do to the member.
    const RCPtr<LTextBox> textBox = m_textBox;
    textBox->SetValueFromText(FormatValue(NormalizedToValue(GetValue())));
    // Called for the validation it brings about; its answer is not used.
    textBox->CanLoseFocus();
    return S_OK;
}

OVRESULT LNumericUpDown::SetValueRange(double minimum, double maximum, int32_t scaleType) {
    const OVRESULT result = LPanel::SetValueRange(minimum, maximum, scaleType);
    if (Failed(result))
        return result;
    UpdateFilter();
    // The same normalized value can mean another number in the new range: on a linear scale 0.5 is
    // 50 in 0 to 100, but 100 in 0 to 200.
    if (m_textBox)
        m_textBox->SetValueFromText(FormatValue(NormalizedToValue(GetValue())));
    return S_OK;
}

OVRESULT LNumericUpDown::HandleHotKey(const RCPtr<LKeyParam>& key) {
    if (key && (key->key.keyWord == kUpKey || key->key.keyWord == kDownKey)) {
        const RCPtr<LButton>& button = key->key.keyWord == kUpKey ? m_upButton : m_downButton;
        if (button) {
            // Going through the button gives keys and mouse one path to the value. Without the
            // button the key falls through to the panel.
            SendNotificationTo(button, u"NID_SIMULATE_CLICK", nullptr);
            return S_OK;
        }
    }
    return LPanel::HandleHotKey(key);
}

int LNumericUpDown::OnTextBoxValidating(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    // Holds the control while outside listeners run, since they could release it.
    const RCPtr<LNumericUpDown> self(this);
    // The control's own listeners go first, so a rejection or a changed text of theirs is already
    // in the parameters read below.
    SendOn(*this, NID_TEXTBOX_VALIDATING, notification);
    auto* params = dynamic_cast<LTextValidationParams*>(notification->GetData().Get());
    if (!params || !params->IsAccepted())
        return 1;
    const double typed = std::clamp(params->GetText().ToDouble(), Minimum(), Maximum());
    const double current = NormalizedToValue(GetValue());
    if (typed != current) {
        SetScaledValue(typed);
        params->SetText(FormatValue(NormalizedToValue(GetValue())));
    } else if (current == Minimum() || current == Maximum()) {
        // At the maximum of 100, typing 150 clamps to 100, which equals the current value. Nothing
        // is set then, so the text has to be put back here or the box would keep 150.
        params->SetText(FormatValue(current));
    }
    return 1;
}

int LNumericUpDown::OnTextBoxValidated(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    SendOn(*this, NID_TEXTBOX_VALIDATED, notification);
    return 1;
}

// Steps start from the stored value, not from unvalidated text in the box, and stop at the ends of
// the range.
int LNumericUpDown::OnButtonRepeat(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification>) {
    const double current = NormalizedToValue(GetValue());
    if (sender.Get() == static_cast<LNotificationDistributor*>(m_upButton.Get()))
        SetScaledValue(current + m_step);
    else if (sender.Get() == static_cast<LNotificationDistributor*>(m_downButton.Get()))
        SetScaledValue(current - m_step);
    return 1;
}

// Notifications that this class's handler does not take must reach the panel, which has a
// subscription of its own.
void LNumericUpDown::Receive(const RCPtr<LNotificationDistributor>& sender,
                             const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_numericHandler, sender, notification))
        LPanel::Receive(sender, notification);
}

int32_t LNumericUpDown::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_numericHandler, sender, id);
    return LPanel::Unsubscribe(sender, id);
}

} // namespace OV
