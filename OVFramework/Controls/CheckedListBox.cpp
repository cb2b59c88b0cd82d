/*
 * Adds a checked state and an icon to the items of a list box and shows them in the check boxes of
 * its item controls. The records run parallel to the items, while item controls cover just the
 * positions from the top index on, so data flows from record to control through UpdateItemControl
 * and from a user's click back through TakeCheckBoxValue. m_checkedCount must match the checked
 * records; the methods that remove, change or resize them adjust or recount it. Pictures from look
 * 3, when present, replace the items' own icons and make the check boxes passive.
 */
#include "OVFramework/Controls/CheckedListBox.h"

#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/IndexedDataParam.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/TypeName.h"

#include <optional>
#include <utility>

namespace OV {

namespace {

constexpr int32_t kIconLook = 3;

} // namespace

OVRESULT LCheckedListBox::Initialize() {
    // Made first: the list box's start makes item controls, whose check boxes are wired to it.
    m_checkedHandler = LNotificationHandler<LCheckedListBox>::Create(this);
    const OVRESULT result = LListBox::Initialize();
    if (result < 0)
        return result;
    // A class made from this one (the popup menu) has its own use for look 3.
    const RCPtr<LLook> look = GetLookCount() > kIconLook ? GetLook(kIconLook) : RCPtr<LLook>();
    // The type is the object's runtime class, so a derived class whose name lacks this text leaves
    // here with no check pictures. A missing look or descriptor ends the same way, still with the
    // base's result.
    if (DynamicTypeName(typeid(*this)).find("LCheckedListBox") == std::string::npos || !look ||
        !look->GetDescriptor())
        return result;
    // Parts without a bitmap are skipped, so the pictures end up in part order without gaps, as
    // the modulo in GetItemIcon needs.
    const auto& parts = look->GetDescriptor()->nonClientParts;
    for (uint32_t index = 0; index < parts.GetCount(); ++index) {
        const RCPtr<LDockedPart>& docked = *parts.GetItem(index);
        const RCPtr<LVisualPart> part = docked ? docked->GetVisualPart() : RCPtr<LVisualPart>();
        if (part && part->GetBitmap())
            m_checkBitmaps.push_back(part->GetBitmap());
    }
    // Covers the controls that exist and, through the stored flag, those AddItemControl makes
    // later.
    SetCheckBoxesPassive(true);
    // The item controls made so far were bound before the icons were known.
    UpdateItemControlsFrom(GetTopIndex());
    return result;
}

void LCheckedListBox::InsertItemRecord(int32_t index) {
    // Puts the record at the item's own index and moves the later ones up; an index equal to the
    // size appends.
    m_checkedItems.insert(m_checkedItems.begin() + index, CheckedItemRecord{});
}

void LCheckedListBox::RemoveItemRecord(int32_t index) {
    // The count stays the number of checked items whichever way an item goes.
    if (m_checkedItems[static_cast<size_t>(index)].checked)
        --m_checkedCount;
    m_checkedItems.erase(m_checkedItems.begin() + index);
}

void LCheckedListBox::SwapItems(int32_t a, int32_t b) {
    // Whole records change places, so state and icon stay with their item and the checked count
    // stays the same.
    std::swap(m_checkedItems[static_cast<size_t>(a)], m_checkedItems[static_cast<size_t>(b)]);
}

int32_t LCheckedListBox::SetItemCount(int32_t count) {
    const int32_t result = LListBox::SetItemCount(count);
    // Recounted after the base has set the new size, so the count doesn't depend on how the
    // records were added or removed.
    RecountChecked();
    return result;
}

OVRESULT LCheckedListBox::AddItemControl() {
    const OVRESULT result = LListBox::AddItemControl();
    // The new control is the last one. If the base failed, or the control isn't a checked item,
    // nothing is wired.
    const RCPtr<LCheckedListBoxItem> item = GetCheckedItemControl(GetItemControlCount() - 1);
    if (result < 0 || !item)
        return result;
    item->SetCheckBoxFollowsLook(m_checkBoxFollowsItemLook);
    const RCPtr<LButton> checkBox = item->GetCheckBox();
    if (!checkBox)
        return result;
    checkBox->SetPassive(m_checkBoxesPassive);
    checkBox->SetAutoValueSet(m_checkBoxesToggle);
    // One of the two is registered, not both: a toggling box reports through its value, and
    // listening to its click as well would report the same action twice.
    if (m_checkBoxesToggle)
        m_checkedHandler->RegisterHandler(&LCheckedListBox::OnCheckBoxValueChange, checkBox,
                                          NID_VALUE_CHANGE);
    else
        m_checkedHandler->RegisterHandler(&LCheckedListBox::OnCheckBoxClick, checkBox, NID_LEFT_CLICK);
    return result;
}

OVRESULT LCheckedListBox::UpdateItemControl(int32_t index) {
    // Turns an item index into a control position: with top index 10, item 12 is at position 2. An
    // item scrolled out of view has no control and answers 1; its record is read when it is next
    // bound.
    const int32_t k = index - GetTopIndex();
    if (k < 0 || k >= GetItemControlCount())
        return 1;
    const OVRESULT result = LListBox::UpdateItemControl(index);
    const RCPtr<LCheckedListBoxItem> item = GetCheckedItemControl(k);
    const RCPtr<LButton> checkBox = item ? item->GetCheckBox() : RCPtr<LButton>();
    if (!checkBox)
        return result;
    // Controls may outnumber the items. One past the last item gets an unchecked value, no picture
    // and a hidden check box.
    const bool exists = index >= 0 && index < GetItemCount();
    const bool checked = exists && GetCheckedItem(index).checked;
    {
        // The list's own change is not the user's. A kept value announces nothing, so needs no quiet.
        std::optional<CAutoNotificationDisabler<LCheckedListBox>> quiet;
        // Without the quiet, writing the value would come back through TakeCheckBoxValue, select
        // the item and announce a change the user never made. The block ends right after the
        // write, so the user's next click is heard again.
        if (m_checkBoxesToggle && m_checkedHandler && checkBox->GetValue() != (checked ? 1.0 : 0.0) &&
            m_checkedHandler->HasHandler(checkBox, NID_VALUE_CHANGE))
            quiet.emplace(m_checkedHandler, checkBox, NID_VALUE_CHANGE);
        item->SetCheckBoxValue(checked);
    }
    item->SetCheckBoxImage(exists ? GetItemIcon(index) : RCPtr<LBitmap>());
    item->ShowCheckBox(exists);
    return result;
}

bool LCheckedListBox::IsItemChecked(int32_t index) const {
    // The range test must stay in front, since the record is read without a check of its own.
    return index >= 0 && index < GetItemCount() && m_checkedItems[static_cast<size_t>(index)].checked;
}

void LCheckedListBox::SetItemChecked(int32_t index, bool checked) {
    // Leaving on an equal state keeps the count right, as it moves by one per real change, and
    // also ends the round trip when a check box reports what the record already holds.
    if (index < 0 || index >= GetItemCount() || GetCheckedItem(index).checked == checked)
        return;
    // Written before UpdateItemControl, which reads the record to set the check box. No item
    // notification is sent from here; TakeCheckBoxValue does that for the user's changes.
    GetCheckedItem(index).checked = checked;
    m_checkedCount += checked ? 1 : -1;
    UpdateItemControl(index);
}

void LCheckedListBox::RecountChecked() {
    m_checkedCount = 0;
    for (const CheckedItemRecord& record : m_checkedItems)
        m_checkedCount += record.checked ? 1 : 0;
}

RCPtr<LBitmap> LCheckedListBox::GetItemIcon(int32_t index) const {
    if (index < 0 || index >= GetItemCount())
        return RCPtr<LBitmap>();
    if (m_checkBitmaps.empty())
        return m_checkedItems[static_cast<size_t>(index)].icon;
    // The pictures repeat down the list: with 3 of them, item 7 shows picture 7 % 3 = 1. An item's
    // own icon counts just when there are none.
    return m_checkBitmaps[static_cast<size_t>(index) % m_checkBitmaps.size()];
}

RCPtr<LCheckedListBoxItem> LCheckedListBox::GetCheckedItemControl(int32_t position) const {
    return DynamicRCPtrCast<LCheckedListBoxItem>(GetItemControl(position));
}

void LCheckedListBox::SetCheckBoxesPassive(bool passive) {
    m_checkBoxesPassive = passive;
    for (int32_t k = 0; k < GetItemControlCount(); ++k) {
        const RCPtr<LCheckedListBoxItem> item = GetCheckedItemControl(k);
        // An item control of another class, or one without a check box, is passed over.
        if (const RCPtr<LButton> checkBox = item ? item->GetCheckBox() : RCPtr<LButton>())
            checkBox->SetPassive(passive);
    }
}

int LCheckedListBox::OnCheckBoxValueChange(RCPtr<LNotificationDistributor> sender,
                                           RCPtr<LNotification> /*notification*/) {
    return TakeCheckBoxValue(sender, NID_ITEM_CHECK_CHANGE);
}

int LCheckedListBox::OnCheckBoxClick(RCPtr<LNotificationDistributor> sender,
                                     RCPtr<LNotification> /*notification*/) {
    return TakeCheckBoxValue(sender, NID_ITEM_CHECKBOX_CLICKED);
}

// Finds the item through the check box's parent, the item control. A sender that isn't a control
// gives -1 and is ignored.
int LCheckedListBox::TakeCheckBoxValue(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    auto* checkBox = dynamic_cast<LControl*>(sender.Get());
    const int32_t index = checkBox ? GetItemIndexOfControl(checkBox->GetParent().Get()) : -1;
    // A check box of an item control past the items shows nothing to check.
    if (index < 0 || index >= GetItemCount())
        return 1;
    // Keeps the list alive through the selection change and the listeners, which may release it.
    const RCPtr<LControl> self(this);
    // Read before SetItemChecked, which may write the check box: a value of 0.7 checks the item
    // and turns the box to 1.0, yet listeners are told 0.7.
    const double value = checkBox->GetValue();
    SetItemChecked(index, value >= 0.5);
    SelectRange(index, index, !IsMultipleSelection());
    // Sent last, so that listeners already see the new state, count and selection.
    SendNotification(id, LIndexedDataWithValueParam::Create(nullptr, index, value));
    return 1;
}

void LCheckedListBox::Receive(const RCPtr<LNotificationDistributor>& sender,
                              const RCPtr<LNotification>& notification) {
    // Check box notifications are taken here; the rest go to the list box.
    if (!OfferToClassHandler(*this, m_checkedHandler, sender, notification))
        LListBox::Receive(sender, notification);
}

int32_t LCheckedListBox::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    // Both levels must forget the sender, because both may hold a registration for it.
    ForgetClassHandlerEntry(m_checkedHandler, sender, id);
    return LListBox::Unsubscribe(sender, id);
}

} // namespace OV
