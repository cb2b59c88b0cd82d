/*
 * Keeps one value in step between the box and the slider inside its drop-down panel, and shows it
 * as rounded text. An owner's value goes to the slider and then to the base class; a move of the
 * slider comes back as a notification and enters through the same SetValue. The panel is looked up
 * once in Initialize, and without it the control still works as a plain box that cannot open.
 */
#include "OVFramework/Controls/ComboSlider.h"

#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"

#include <cmath>

namespace OV {

namespace {

// The slider's own range, which the box shows until an owner sets another.
constexpr double kSliderMaximum = 127;

} // namespace

OVRESULT LComboSlider::Initialize() {
    if (Failed(LDropDownControl::Initialize()))
        return E_FAIL;
    SetValueRange(0, kSliderMaximum, 0);
    m_dropDownPanel = FindChildByName(u"dropDownPanel");
    // Without a panel the handler stays null, and notifications then go straight to the base
    // class.
    if (const RCPtr<LControl> panel = m_dropDownPanel) {
        panel->SetVisible(false);
        m_comboSliderHandler = LNotificationHandler<LComboSlider>::Create(this);
        if (const RCPtr<LSlider> slider = GetSlider())
            m_comboSliderHandler->RegisterHandler(&LComboSlider::OnSliderValueChange, slider,
                                                  NID_VALUE_CHANGE);
    }
    // Writes the text once here, so that the box has its number before a first change arrives.
    ShowValue();
    return S_OK;
}

// Looked up anew on each call; null too when the child named "slider" is of another type.
RCPtr<LSlider> LComboSlider::GetSlider() const {
    return m_dropDownPanel ? DynamicRCPtrCast<LSlider>(m_dropDownPanel->FindChildByName(u"slider"))
                           : RCPtr<LSlider>();
}

double LComboSlider::SetValue(double value) {
    // The slider's listeners may let go of this control's last other holder; the reference keeps
    // it alive for the base call.
    const RCPtr<LComboSlider> self(this);
    if (const RCPtr<LSlider> slider = GetSlider())
        slider->SetValue(value);
    return LDropDownControl::SetValue(value);
}

OVRESULT LComboSlider::OnValueChanged() {
    if (const RCPtr<LSlider> slider = GetSlider())
        slider->SetValue(GetValue());
    ShowValue();
    return S_OK;
}

// GetValue is normalized, so it goes through the control's range before it is rounded.
void LComboSlider::ShowValue() {
    // Halves go away from zero, as a printed "%0.0f" is read: 62.5 shows 63.
    SetValueFromText(FormatDouble(std::round(NormalizedToValue(GetValue())), 0));
}

bool LComboSlider::IsDroppedDown() const {
    return m_dropDownPanel && m_dropDownPanel->IsShowing(false);
}

OVRESULT LComboSlider::ShowDropDown(bool open) {
    const RCPtr<LControl> panel = m_dropDownPanel;
    if (!panel)
        return E_FAIL;
    const RCPtr<LComboSlider> self(this);
    // Placed while still hidden, so that the panel does not appear at its old place first.
    if (open)
        KeepDropDownInsideWindow(*panel);
    panel->SetVisible(open);
    UpdateLooks();
    return S_OK;
}

OVRESULT LComboSlider::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    const RCPtr<LComboSlider> self(this);
    const OVRESULT result = LDropDownControl::OnConditionsChanged(conditions);
    // The base call may have opened the panel on this very press, so the look is chosen after it.
    UpdateLooks();
    return result;
}

void LComboSlider::UpdateLooks() {
    SelectLook(ChooseDropDownLook());
}

int LComboSlider::OnSliderValueChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification>) {
    if (const auto* slider = dynamic_cast<const LControl*>(sender.Get()))
        SetValue(slider->GetValue());
    // Nonzero marks the notification as taken; the handlers of the base classes are not asked.
    return 1;
}

void LComboSlider::Receive(const RCPtr<LNotificationDistributor>& sender,
                           const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_comboSliderHandler, sender, notification))
        LDropDownControl::Receive(sender, notification);
}

int32_t LComboSlider::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_comboSliderHandler, sender, id);
    return LDropDownControl::Unsubscribe(sender, id);
}

} // namespace OV
