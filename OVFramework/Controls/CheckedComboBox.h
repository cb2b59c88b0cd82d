#pragma once

#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/CheckedListBox.h"
#include "OVFramework/Controls/ComboBox.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace OV {

// The checked combo box ("Framework.CheckedComboBox", "Framework.ComboBoxWithIcons"): a combo box whose list
// "listBox" is a checked list box, showing the chosen item's checked state and picture in its own optional
// "checkBox" button. With the list's item pictures the check box is a passive picture. Looks: those of the
// combo box (0 to 6) while no item is checked, the same plus 7 while one is. The list's
// "NID_ITEM_CHECK_CHANGE" is passed on with its data.
class LCheckedComboBox : public LComboBox {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LCheckedComboBox>(out, parent, descriptor);
    }

    LCheckedComboBox(const RCPtr<LControl>& parent, const WString& name) : LComboBox(parent, name) {}

    // E_FAIL when the combo box fails or its list is not a checked list box.
    OVRESULT Initialize() override;
    // The check box shows the chosen item's picture, or its skin's own without one.
    OVRESULT LayoutParts() override;
    int32_t SetItemCount(int32_t count) override;
    // The check box takes a valid item's checked state and picture before the item is chosen.
    int32_t SetSelectedIndex(int32_t index) override;
    void UpdateLooks() override;

    // Shown as a picture: a passive check box takes no pointer hits and leaves its look to the box.
    void ShowCheckBox(bool show);
    RCPtr<LButton> GetCheckBox() const;
    const RCPtr<LCheckedListBox>& GetCheckedListBox() const { return m_checkedList; }

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LCheckedComboBox() override = default;

private:
    int OnItemCheckChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    // The item's picture in every look of the check box; without one (no item, or a list without pictures)
    // each look shows its skin's own again, so that an active check box stays visible.
    void ShowItemImage(LButton& checkBox, int32_t index);

    RCPtr<LNotificationHandler<LCheckedComboBox>> m_checkedHandler;
    RCPtr<LCheckedListBox> m_checkedList;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LCheckedComboBox);
