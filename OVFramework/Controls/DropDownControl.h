#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/Notification/NotificationHandler.h"

namespace OV {

// The base of the controls that open a drop-down beside themselves (a list, a panel, a menu): a press on the
// control opens it, a press on the control while it is open closes it without opening it again, and it
// closes when the control loses the focus. A subclass says whether its drop-down is open and opens or closes
// it; this class is never made from a skin by itself.
class LDropDownControl : public LControl {
public:
    LDropDownControl(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    virtual bool IsDroppedDown() const = 0;
    virtual OVRESULT ShowDropDown(bool open) = 0;

    // A focus request that finds the drop-down open closes it; the press that made the request then opens
    // nothing.
    OVRESULT SetFocus(bool forward) override;
    // A left press opens the drop-down, unless it is the press that just closed it.
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    OVRESULT Initialize() override;
    int32_t OnFocusLost() override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LDropDownControl() override = default;

    // The look every drop-down control shows for its state: 6 disabled; open 4, or 5 with the pointer
    // over; else 0, 1 with the focus on or inside it, 2 with the pointer over, 3 with both.
    int32_t ChooseDropDownLook() const;
    // Places the drop-down across where the skin does, then keeps it inside the window's client area: moved
    // left as far as it reaches past the right edge, never left of the left edge.
    void KeepDropDownInsideWindow(LControl& dropDown);
    // While the left press that opened the drop-down holds, the drop-down takes it over at the press point,
    // so that a release over one of its items chooses that item.
    void HandPressTo(LControl& dropDown);

private:
    int OnOwnMouseDown(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);

    RCPtr<LNotificationHandler<LDropDownControl>> m_dropDownHandler;
    bool m_closedByFocus = false;
    bool m_closingPress = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LDropDownControl);
