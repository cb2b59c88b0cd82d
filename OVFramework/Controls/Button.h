#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/Controls/PressRepeat.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace OV {

// The push button of the control set ("Framework.Button"), which also serves as check box, radio button and
// auto-repeat button, and as the step buttons and thumb of the scroll bar. Its skin gives 14 looks: normal,
// hover, pressed, focused normal, focused hover, focused pressed and disabled, first for the off state and
// then for the on state (value 0.5 or more). The create parameters "AUTO_VALUE_SET" (a click toggles the
// value, or sets it for a radio) and "IS_RADIO" (turning on turns the sibling radios off) come from the
// skin; owners switch on what the skin does not set: auto repeat, the pressed look kept while held off the
// button, and passivity.
class LButton : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LButton>(out, parent, descriptor);
    }

    LButton(const RCPtr<LControl>& parent, const WString& name);

    // Takes "NID_SIMULATE_CLICK" from any sender and reads the create parameters. The base's failure is
    // answered at once; E_FAIL when a runtime error stopped it half way.
    OVRESULT Initialize() override;
    // Clicks after showing the pressed look for a moment, when the button is enabled with its ancestors. 1.
    int OnSimulateClickNotification(RCPtr<LNotificationDistributor> sender,
                                    RCPtr<LNotification> notification);
    // Shows the pressed look for 0.15 s, then clicks at the next idle pass; a pending one clicks at once.
    void SimulateClick();
    // Shows the look of the current state, unless passive or while a simulated click shows the pressed one.
    OVRESULT UpdateLook();

    // A radio turned on turns its sibling radios off.
    OVRESULT OnValueChanged() override;
    // Starts and stops the auto-repeat run with the press and the capture.
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    OVRESULT SetEnabled(bool enabled) override;
    // The automatic value, so that the click's listeners see the new value.
    OVRESULT OnBeforeLeftClick(const RCPtr<LMouseButtonParam>& param) override;
    // A passive button is never hit.
    bool ContainsPoint(const PointT<int32_t>& point) const override;
    // Enter without modifiers clicks; 1 for every other key.
    int32_t OnKey(const RCPtr<LKeyParam>& key) override;
    // Completes a simulated click and steps the auto-repeat run.
    OVRESULT OnIdle() override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

    // While held, the button sends "NID_BUTTON_AUTOREPEAT" at the press and then repeatedly.
    void SetAutoRepeat(bool autoRepeat);
    bool IsAutoRepeat() const { return m_autoRepeat; }
    // While held, the pressed look stays even with the pointer off the button.
    void SetKeepPressedLook(bool keepPressedLook);
    bool KeepsPressedLook() const { return m_keepPressedLook; }
    // A passive button takes no pointer hits and leaves its look to its owner.
    void SetPassive(bool passive);
    bool IsPassive() const { return m_passive; }
    // Whether a click toggles the value; the skin's "AUTO_VALUE_SET" unless an owner decides.
    void SetAutoValueSet(bool autoValueSet) { m_autoValueSet = autoValueSet; }
    bool IsAutoValueSet() const { return m_autoValueSet; }
    bool IsRadio() const { return m_radio; }
    bool IsRepeating() const { return m_repeating; }
    bool IsSimulating() const { return m_simulating; }

protected:
    ~LButton() override;

private:
    // Ends the pending simulated click: the look of the state, then the repeat and the click.
    void CompleteSimulatedClick();
    // Forgets the pending simulated click without clicking, as a disabled button does.
    void DropSimulatedClick();
    void SendAutoRepeat();
    // One idle participation serves the repeat run and the simulated click: it begins with the first of
    // them and ends with the last.
    void FollowIdleParticipation(bool wasParticipating);
    bool TakesIdlePart() const { return m_repeating || m_simulating; }

    RCPtr<LNotificationHandler<LButton>> m_buttonHandler;
    bool m_autoValueSet = false;
    bool m_radio = false;
    bool m_autoRepeat = false;
    bool m_passive = false;
    bool m_repeating = false;
    bool m_keepPressedLook = false;
    // Seconds of a simulated press.
    static constexpr double kSimulatedPressTime = 0.15;

    PressRepeat m_repeat;
    double m_simulatedPressStart = 0;
    bool m_simulating = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LButton);
