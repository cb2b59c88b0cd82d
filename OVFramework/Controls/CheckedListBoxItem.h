#pragma once

#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/ListBoxItem.h"
#include "OVFramework/Notification/NotificationHandler.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"

namespace OV {

// The item control of a checked list box ("Framework.CheckedListBoxItem"): a list box item with a
// "checkBox" button child that shows the item's checked state or its icon. The item looks hovered while the
// pointer is on its check box. An item without a check box is a plain list box item.
class LCheckedListBoxItem : public LListBoxItem {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LCheckedListBoxItem>(out, parent, descriptor);
    }

    LCheckedListBoxItem(const RCPtr<LControl>& parent, const WString& name) : LListBoxItem(parent, name) {}

    // Follows the check box's pointer; the check box never takes the focus and shows the item's tool tip.
    OVRESULT Initialize() override;
    // Shows the look alone and, once created and when the check box follows the look, the check box's look
    // of the same index: whether it could.
    virtual bool SelectItemLook(int32_t lookIndex, bool exclusive);
    // 1 before creation and without a check box.
    OVRESULT SelectCheckBoxLook(int32_t lookIndex, bool exclusive);
    void ShowCheckBox(bool show);
    void SetCheckBoxValue(bool checked);
    // The bitmap in every look of the check box; none gives each look its skin's picture again.
    void SetCheckBoxImage(const RCPtr<LBitmap>& bitmap);
    RCPtr<LButton> GetCheckBox() const;
    void SetCheckBoxFollowsLook(bool follows) { m_checkBoxFollowsLook = follows; }

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LCheckedListBoxItem() override = default;

private:
    int OnCheckBoxHoverConditionChange(RCPtr<LNotificationDistributor> sender,
                                       RCPtr<LNotification> notification);

    RCPtr<LNotificationHandler<LCheckedListBoxItem>> m_itemHandler;
    bool m_checkBoxFollowsLook = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LCheckedListBoxItem);
