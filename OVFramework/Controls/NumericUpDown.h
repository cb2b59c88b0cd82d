#pragma once

#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/Panel.h"
#include "OVFramework/Controls/TextBox.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <algorithm>

namespace OV {

// The number entry ("Framework.NumericUpDown"): the text box "textBox", which takes only digits (and a
// minus sign while the range reaches below 0), and the auto-repeat buttons "buttonUp" and "buttonDown",
// which step the value; the Up and Down keys click them. The text is parsed, clamped into the range and
// shown again as the value whenever the text box validates, so that the box shows the control's value.
class LNumericUpDown : public LPanel {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LNumericUpDown>(out, parent, descriptor);
    }

    LNumericUpDown(const RCPtr<LControl>& parent, const WString& name) : LPanel(parent, name) {}

    // The leading number of the text (0 without one), clamped into the range. 0.
    OVRESULT SetValueFromText(const WString& text) override;
    // The text box shows the value and validates.
    OVRESULT OnValueChanged() override;
    // The base's checks; then the text box's filter and text follow the range. 0.
    OVRESULT SetValueRange(double minimum, double maximum, int32_t scaleType) override;
    // Up and Down without modifiers click their buttons; every other key goes on as for any panel.
    OVRESULT HandleHotKey(const RCPtr<LKeyParam>& key) override;
    // Finds the parts and listens to them. The panel's result, or E_FAIL when the listening failed.
    OVRESULT Initialize() override;
    // The control takes the focus (for its text box), the buttons do not.
    OVRESULT LayoutParts() override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

    const RCPtr<LTextBox>& GetTextBox() const { return m_textBox; }
    double GetStep() const { return m_step; }
    // The scaled value as the box shows it: rounded half away from zero, no decimals.
    static WString FormatValue(double value);

protected:
    ~LNumericUpDown() override = default;

private:
    int OnTextBoxValidating(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnTextBoxValidated(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnButtonRepeat(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    void UpdateFilter();
    // The scaled value clamped into the range, set as the control's value.
    void SetScaledValue(double value);
    double Minimum() const { return std::min(NormalizedToValue(0), NormalizedToValue(1)); }
    double Maximum() const { return std::max(NormalizedToValue(0), NormalizedToValue(1)); }

    // Released in reverse: the buttons, the text box, then the handler.
    RCPtr<LNotificationHandler<LNumericUpDown>> m_numericHandler;
    RCPtr<LTextBox> m_textBox;
    RCPtr<LButton> m_upButton;
    RCPtr<LButton> m_downButton;
    double m_step = 1.0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LNumericUpDown);
