#pragma once

#include "OVFramework/Controls/DropDownControl.h"
#include "OVFramework/Controls/Slider.h"
#include "OVFramework/Notification/NotificationHandler.h"

namespace OV {

// The combo slider ("Framework.ComboSlider"): a box showing its value as a whole number that opens its part
// "dropDownPanel", whose "slider" sets the value while it moves and follows it when an owner sets it. The
// panel opens inside the window: moved left as far as it would reach past the right edge, never left of the
// left edge.
// The value's range is the slider's, 0..127, until an owner sets another. Looks as the combo box's: 0
// normal, 1 focused, 2 pointer over, 3 both, 4 open, 5 open with the pointer over, 6 disabled.
class LComboSlider : public LDropDownControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LComboSlider>(out, parent, descriptor);
    }

    LComboSlider(const RCPtr<LControl>& parent, const WString& name) : LDropDownControl(parent, name) {}

    // The slider takes the value first, then the box.
    double SetValue(double value) override;
    // The slider and the text follow the value.
    OVRESULT OnValueChanged() override;
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    // Hides the panel and follows its slider; also without a panel. E_FAIL when the drop-down base fails.
    OVRESULT Initialize() override;
    // The panel shows with a width and a height.
    bool IsDroppedDown() const override;
    // E_FAIL without a panel.
    OVRESULT ShowDropDown(bool open) override;
    void UpdateLooks();

    const RCPtr<LControl>& GetDropDownPanel() const { return m_dropDownPanel; }
    // The panel's "slider"; none without it.
    RCPtr<LSlider> GetSlider() const;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LComboSlider() override = default;

private:
    int OnSliderValueChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    // The value as a whole number, halves away from zero.
    void ShowValue();

    // Released in reverse: the panel, then the handler.
    RCPtr<LNotificationHandler<LComboSlider>> m_comboSliderHandler;
    RCPtr<LControl> m_dropDownPanel;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LComboSlider);
