#pragma once

#include "OVFramework/Controls/CheckedListBoxItem.h"
#include "OVFramework/Controls/ListBox.h"
#include "OVFramework/Notification/NotificationHandler.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"

#include <cstdint>
#include <vector>

namespace OV {

// A list box whose items carry a checked state and an icon, shown by the "checkBox" of every item control
// ("Framework.CheckedListBox", "Framework.ListBoxWithIcons"; the skin makes the difference). In a check list
// each check box toggles itself and the list reports "NID_ITEM_CHECK_CHANGE"; in an icon list the bitmaps of
// the list's look 3 become passive pictures, one per item, repeating when there are more items than bitmaps.
class LCheckedListBox : public LListBox {
public:
    struct CheckedItemRecord : ItemRecord {
        bool checked = false;
        RCPtr<LBitmap> icon;
    };

    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LCheckedListBox>(out, parent, descriptor);
    }

    LCheckedListBox(const RCPtr<LControl>& parent, const WString& name) : LListBox(parent, name) {}

    // Takes the icons of look 3 when the list is a checked list box itself, not a class made from it.
    OVRESULT Initialize() override;

    // The list box works on the checked records through these.
    int32_t GetItemCount() const override { return static_cast<int32_t>(m_checkedItems.size()); }
    using LListBox::GetItem;
    ItemRecord& GetItem(int32_t index) override { return GetCheckedItem(index); }
    void InsertItemRecord(int32_t index) override;
    void RemoveItemRecord(int32_t index) override;
    void SwapItems(int32_t a, int32_t b) override;
    int32_t SetItemCount(int32_t count) override;
    // The item control's check box is wired to the list.
    OVRESULT AddItemControl() override;
    // Binds the check box, too: the checked state without reporting it, the icon, shown for items only.
    OVRESULT UpdateItemControl(int32_t index) override;

    // No range check; subclasses set the icon through it.
    virtual CheckedItemRecord& GetCheckedItem(int32_t index) {
        return m_checkedItems[static_cast<size_t>(index)];
    }

    // False out of range.
    bool IsItemChecked(int32_t index) const;
    // Out of range or unchanged: nothing. Reports nothing.
    void SetItemChecked(int32_t index, bool checked);
    void RecountChecked();
    int32_t GetCheckedCount() const { return m_checkedCount; }
    // The bitmap of look 3 for the item, in turn, else the item's own icon; none out of range.
    RCPtr<LBitmap> GetItemIcon(int32_t index) const;
    uint32_t GetCheckBitmapCount() const { return static_cast<uint32_t>(m_checkBitmaps.size()); }
    RCPtr<LCheckedListBoxItem> GetCheckedItemControl(int32_t position) const;
    void SetCheckBoxesPassive(bool passive);

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LCheckedListBox() override = default;

private:
    int OnCheckBoxValueChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnCheckBoxClick(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    // Keeps the check box's value as the item's checked state, selects the item and sends the notification.
    int TakeCheckBoxValue(const RCPtr<LNotificationDistributor>& sender, NotificationID id);

    RCPtr<LNotificationHandler<LCheckedListBox>> m_checkedHandler;
    std::vector<CheckedItemRecord> m_checkedItems;
    bool m_checkBoxFollowsItemLook = false;
    bool m_checkBoxesPassive = false;
    bool m_checkBoxesToggle = true;
    int32_t m_checkedCount = 0;
    std::vector<RCPtr<LBitmap>> m_checkBitmaps;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LCheckedListBox);
