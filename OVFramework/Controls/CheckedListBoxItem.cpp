/*
 * Passes look, value, visibility and picture from a list item to its "checkBox" child, and turns
 * the child's pointer state back into the item's hover. The child is looked up by name on every
 * use, so an item without one skips these steps. Notifications go to the item's own handler first
 * and to the base class when that does not take them.
 */
#include "OVFramework/Controls/CheckedListBoxItem.h"

#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"

namespace OV {

OVRESULT LCheckedListBoxItem::Initialize() {
    // A failed base result does not stop the wiring below; it is only returned at the end.
    const OVRESULT result = LListBoxItem::Initialize();
    m_itemHandler = LNotificationHandler<LCheckedListBoxItem>::Create(this);
    if (const RCPtr<LButton> checkBox = GetCheckBox()) {
        m_itemHandler->RegisterHandler(&LCheckedListBoxItem::OnCheckBoxHoverConditionChange, checkBox,
                                       NID_HOVER_CONDITION_CHANGE);
        checkBox->SetNotFocusable(true);
        checkBox->SetUseParentToolTip(true);
    }
    return result;
}

bool LCheckedListBoxItem::SelectItemLook(int32_t lookIndex, bool exclusive) {
    // The item's own look is set the same way whatever "exclusive" says; that argument only
    // reaches the check box.
    OVRESULT result = SetLookWeight(lookIndex, 1.0f, true);
    if (result >= 0 && IsDescriptorApplied() && m_checkBoxFollowsLook)
        result = SelectCheckBoxLook(lookIndex, exclusive);
    return result >= 0;
}

OVRESULT LCheckedListBoxItem::SelectCheckBoxLook(int32_t lookIndex, bool exclusive) {
    const RCPtr<LButton> checkBox = GetCheckBox();
    // 1 is not negative, so SelectItemLook still returns true for an item that has no check box.
    if (!IsDescriptorApplied() || !checkBox)
        return 1;
    return exclusive ? checkBox->SelectLook(lookIndex) : checkBox->SetLookWeight(lookIndex, 1.0f, false);
}

void LCheckedListBoxItem::ShowCheckBox(bool show) {
    if (const RCPtr<LButton> checkBox = GetCheckBox())
        checkBox->SetVisible(show);
}

void LCheckedListBoxItem::SetCheckBoxValue(bool checked) {
    if (const RCPtr<LButton> checkBox = GetCheckBox())
        checkBox->SetValue(checked ? 1.0 : 0.0);
}

void LCheckedListBoxItem::SetCheckBoxImage(const RCPtr<LBitmap>& bitmap) {
    if (const RCPtr<LButton> checkBox = GetCheckBox())
        checkBox->ShowImageInLooks(bitmap);
}

RCPtr<LButton> LCheckedListBoxItem::GetCheckBox() const {
    return DynamicRCPtrCast<LButton>(FindChildByName(u"checkBox"));
}

int LCheckedListBoxItem::OnCheckBoxHoverConditionChange(RCPtr<LNotificationDistributor> /*sender*/,
                                                        RCPtr<LNotification> notification) {
    auto* conditions =
        notification ? dynamic_cast<LConditionsParam*>(notification->GetData().Get()) : nullptr;
    // The override holds only if this change turned the pointer condition on; any other change, or
    // data of another type, clears it.
    SetHoverOverride(conditions && (conditions->WentOn() & kPointerOver));
    return 0;
}

void LCheckedListBoxItem::Receive(const RCPtr<LNotificationDistributor>& sender,
                                  const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_itemHandler, sender, notification))
        LListBoxItem::Receive(sender, notification);
}

int32_t LCheckedListBoxItem::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_itemHandler, sender, id);
    return LListBoxItem::Unsubscribe(sender, id);
}

} // namespace OV
