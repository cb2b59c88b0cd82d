#pragma once

#include "OVFramework/Controls/DropDownControl.h"
#include "OVFramework/Controls/PopupMenu.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace OV {

// A menu title ("Framework.ComboMenu"): a drop-down control whose label names a menu and whose part
// "popupMenu" shows it below the title. A press opens it; choosing an item, a second press or the focus
// leaving closes it. While a title of the same row is open, the pointer moving onto another title opens that
// one instead, so that a menu bar is walked through without clicks.
// Looks: 0 normal, 1 pointer over, 2 open, 3 disabled.
class LComboMenu : public LDropDownControl, public IMenuTitle {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LComboMenu>(out, parent, descriptor);
    }

    LComboMenu(const RCPtr<LControl>& parent, const WString& name) : LDropDownControl(parent, name) {}

    // Looks follow the pointer and the popup; the pointer arriving while a sibling title is open moves the
    // open menu here.
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    // E_FAIL when the drop-down control cannot start. The popup leaves its hiding to the title.
    OVRESULT Initialize() override;
    OVRESULT LayoutParts() override;

    // The popup shows with a width and a height.
    bool IsDroppedDown() const override;
    // Opening places the popup across from the skin's place inside the window, gives it the focus and, when
    // a press opened it, hands it that press, so that a release over an item chooses the item. E_FAIL
    // without a popup.
    OVRESULT ShowDropDown(bool open) override;
    // Escape that reaches the title from its open menu closes the menu and gives the focus back.
    OVRESULT HandleHotKey(const RCPtr<LKeyParam>& key) override;

    // The part "popupMenu"; null without one.
    RCPtr<LPopupMenu> GetPopup() const;
    // The last title among the siblings (this one included) whose popup shows; null for none.
    RCPtr<LComboMenu> FindOpenSibling() const;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LComboMenu() override = default;

private:
    int OnPopupVisibilityChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnPopupItemActivated(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    // 2 open, 1 pointer over, else 0; 3 when disabled.
    void UpdateLook();

    RCPtr<LNotificationHandler<LComboMenu>> m_comboMenuHandler;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LComboMenu);
