/*
 * Keeps a combo box's face in step with the checked list box inside it. Choosing an item copies
 * its checked state and picture to the optional check box, and a check change in the list updates
 * the looks and that box before it is sent on to the combo box's own listeners. The list holds the
 * checked states; nothing here stores a second copy. Methods test for a missing check box or list,
 * because the first is optional and overrides may run before the list is found.
 */
#include "OVFramework/Controls/CheckedComboBox.h"

#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/IndexedDataParam.h"
#include "OVFramework/Notification/NotificationNames.h"

namespace OV {

namespace {

// The looks shown while an item of the list is checked follow the combo box's seven.
constexpr int32_t kCheckedLooks = 7;

} // namespace

OVRESULT LCheckedComboBox::Initialize() {
    // Looked up before the base starts, so that an override the base calls meanwhile already finds
    // the list.
    m_checkedList = DynamicRCPtrCast<LCheckedListBox>(FindChildByName(u"listBox"));
    if (Failed(LComboBox::Initialize()) || !m_checkedList)
        return E_FAIL;
    const RCPtr<LCheckedListBox> list = m_checkedList;
    if (const RCPtr<LButton> checkBox = GetCheckBox())
        checkBox->SetUseParentToolTip(true);
    // With pictures in the list the check box becomes a passive picture, and clicks on it no
    // longer reach it.
    if (list->GetCheckBitmapCount() > 0)
        ShowCheckBox(true);
    m_checkedHandler = LNotificationHandler<LCheckedComboBox>::Create(this);
    return m_checkedHandler->RegisterHandler(&LCheckedComboBox::OnItemCheckChange, list,
                                             NID_ITEM_CHECK_CHANGE);
}

OVRESULT LCheckedComboBox::LayoutParts() {
    if (const RCPtr<LButton> checkBox = GetCheckBox())
        ShowItemImage(*checkBox, GetSelectedIndex());
    return LComboBox::LayoutParts();
}

int32_t LCheckedComboBox::SetItemCount(int32_t count) {
    // The base changes the list first; the checked count read by UpdateLooks may have dropped with
    // the removed items.
    const int32_t result = LComboBox::SetItemCount(count);
    UpdateLooks();
    return result;
}

int32_t LCheckedComboBox::SetSelectedIndex(int32_t index) {
    const RCPtr<LCheckedListBox> list = m_checkedList;
    // An index outside the list, such as -1, leaves the check box as it is but still goes to the
    // base.
    if (const RCPtr<LButton> checkBox = GetCheckBox();
        checkBox && list && index >= 0 && index < list->GetItemCount()) {
        checkBox->SetValue(list->IsItemChecked(index) ? 1.0 : 0.0);
        ShowItemImage(*checkBox, index);
    }
    return LComboBox::SetSelectedIndex(index);
}

void LCheckedComboBox::ShowItemImage(LButton& checkBox, int32_t index) {
    checkBox.ShowImageInLooks(m_checkedList ? m_checkedList->GetItemIcon(index) : RCPtr<LBitmap>());
}

void LCheckedComboBox::UpdateLooks() {
    const bool anyChecked = m_checkedList && m_checkedList->GetCheckedCount() > 0;
    // Drop-down look 2 becomes 2 + 7 = 9 once an item is checked.
    SelectLook(ChooseDropDownLook() + (anyChecked ? kCheckedLooks : 0));
}

void LCheckedComboBox::ShowCheckBox(bool show) {
    if (const RCPtr<LButton> checkBox = GetCheckBox())
        checkBox->SetPassive(show);
}

RCPtr<LButton> LCheckedComboBox::GetCheckBox() const {
    return DynamicRCPtrCast<LButton>(FindChildByName(u"checkBox"));
}

int LCheckedComboBox::OnItemCheckChange(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    // Holds the combo box while listeners run. A count of 1 also follows from unchecking one of
    // two items; the same look is then just selected again.
    const RCPtr<LCheckedComboBox> self(this);
    // Only the first check and the last uncheck change the looks.
    if (m_checkedList && m_checkedList->GetCheckedCount() <= 1)
        UpdateLooks();
    // The box's own check box shows the chosen item's state, whichever way the user changed it.
    auto* change = notification ? dynamic_cast<LIndexedDataParam*>(notification->GetData().Get()) : nullptr;
    const RCPtr<LButton> checkBox = GetCheckBox();
    // Data of another type leaves change null: the check box is then left alone, but the
    // notification is still passed on.
    if (change && checkBox && m_checkedList && change->GetIndex() == GetSelectedIndex())
        checkBox->SetValue(m_checkedList->IsItemChecked(change->GetIndex()) ? 1.0 : 0.0);
    // Sent last, so that listeners find the looks and the check box already up to date.
    SendOn(*this, NID_ITEM_CHECK_CHANGE, notification);
    return 1;
}

void LCheckedComboBox::Receive(const RCPtr<LNotificationDistributor>& sender,
                               const RCPtr<LNotification>& notification) {
    // Notifications that this class's handler doesn't take, such as those the combo box registered
    // itself, go on to the base.
    if (!OfferToClassHandler(*this, m_checkedHandler, sender, notification))
        LComboBox::Receive(sender, notification);
}

int32_t LCheckedComboBox::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_checkedHandler, sender, id);
    return LComboBox::Unsubscribe(sender, id);
}

} // namespace OV
