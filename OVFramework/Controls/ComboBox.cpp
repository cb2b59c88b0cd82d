/*
 * Keeps three things in step: the selection in the list part, m_selectedIndex, and the text shown
 * in the box and its optional text box. Choices from code, activated items, typed text and
 * inserted items meet in SetSelectedIndex, which reports a change; Initialize sets the first
 * selection itself and reports nothing. Opening runs through ShowDropDown, which announces,
 * places, shows and focuses the list in that order. Initialize must have found the list before
 * most methods can do anything, and m_comboHandler brings the parts' notifications back to the
 * methods at the end.
 */
#include "OVFramework/Controls/ComboBox.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Notification/TextValidationParams.h"
#include "Platform/Window/VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OV {

namespace {

constexpr uint32_t kComboEnter = KeyCode::Pressed(Platform::Window::VK_RETURN);
constexpr uint32_t kComboEscape = KeyCode::Pressed(Platform::Window::VK_ESCAPE);
constexpr uint32_t kComboDown = KeyCode::Pressed(Platform::Window::VK_DOWN);

// The list keeps this far from the window's top and bottom edges.
constexpr double kListWindowMargin = 5;

// An index from a number of any size: truncated, and held within the 32-bit range.
int32_t ToIndex(double number) {
    // Both limits are exact as doubles, and clamping comes before the cast because converting a
    // double outside the 32-bit range is undefined. So 3.9 gives 3, -0.5 gives 0 and 1e12 gives
    // 2147483647.
    constexpr double kLowest = std::numeric_limits<int32_t>::min();
    constexpr double kHighest = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(number), kLowest, kHighest));
}

} // namespace

OVRESULT LComboBox::Initialize() {
    if (Failed(LDropDownControl::Initialize()))
        return E_FAIL;
    m_listBox = DynamicRCPtrCast<LListBox>(FindChildByName(u"listBox"));
    if (!m_listBox)
        return E_FAIL;
    const RCPtr<LListBox> list = m_listBox;
    m_comboHandler = LNotificationHandler<LComboBox>::Create(this);
    // The list's two registrations stop at the first failure, while those of the text box below
    // are all tried. A failure of any one makes the result E_FAIL, but the rest of the setup still
    // runs.
    bool registered =
        Succeeded(m_comboHandler->RegisterHandler(&LComboBox::OnListVisibilityChange, list,
                                                  NID_VISIBLITY_CONDITION_CHANGE)) &&
        Succeeded(m_comboHandler->RegisterHandler(&LComboBox::OnItemActivated, list, NID_ITEM_ACTIVATED));
    if (const RCPtr<LTextBox> textBox = GetTextBox()) {
        registered &= Succeeded(m_comboHandler->RegisterHandler(&LComboBox::OnTextBoxValidating, textBox,
                                                                NID_TEXTBOX_VALIDATING));
        registered &= Succeeded(
            m_comboHandler->RegisterHandler(&LComboBox::OnTextBoxValidated, textBox, NID_TEXTBOX_VALIDATED));
        registered &= Succeeded(m_comboHandler->RegisterHandler(&LComboBox::OnTextBoxTextChange, textBox,
                                                                NID_TEXTBOX_TEXT_CHANGE));
        registered &= Succeeded(m_comboHandler->RegisterHandler(&LComboBox::OnTextBoxFocusChange, textBox,
                                                                NID_HAS_FOCUS_CONDITION_CHANGE));
    }
    list->SetDropDownMode(true);
    list->SetVisible(false);
    if (const RCPtr<LStringTable> strings = GetStringTable())
        list->LoadItemsFromStringTable(strings);
    // The items must be loaded by now, or the index would be checked against an empty list. With
    // no items even the default index 0 fails the test and m_selectedIndex stays -1.
    if (m_initialSelectedIndex >= 0 && m_initialSelectedIndex < list->GetItemCount()) {
        // Set directly instead of through SetSelectedIndex, so the first selection sends no
        // NID_SELECTION_CHANGE.
        list->SelectRange(m_initialSelectedIndex, -1, true);
        ShowItemText(m_initialSelectedIndex);
        m_selectedIndex = m_initialSelectedIndex;
    }
    return registered ? S_OK : E_FAIL;
}

OVRESULT LComboBox::ApplyCreateParams() {
    const OVRESULT result = LDropDownControl::ApplyCreateParams();
    WString text;
    // Without the parameter the first item is chosen; a negative number leaves the box without an
    // initial selection. Initialize is the only reader, so a value set later has no effect.
    m_initialSelectedIndex =
        GetCreateParam(u"INITIAL_SELECTED_INDEX", text) ? ToIndex(ReadCreateParamNumber(text)) : 0;
    return result;
}

OVRESULT LComboBox::LayoutParts() {
    const OVRESULT result = LDropDownControl::LayoutParts();
    const RCPtr<LListBox> list = m_listBox;
    if (!list)
        return result;
    list->SetVisible(false);
    if (const RCPtr<LControlDescriptor>& descriptor = list->GetDescriptor();
        descriptor && descriptor->GetLayout()) {
        const LLayoutDescriptor& skin = *descriptor->GetLayout();
        // Axis 0 is the width and axis 1 the height. The rules start from the descriptor's, not
        // from the current layout, because PlaceList overwrites the height limit in the layout at
        // each opening.
        for (int32_t axis = 0; axis < 2; ++axis) {
            LLayoutDescriptor::SizeLimitRule minimum = axis == 0 ? skin.xMinimum : skin.yMinimum;
            const LLayoutDescriptor::SizeLimitRule& maximum = axis == 0 ? skin.xMaximum : skin.yMaximum;
            // An axis for which the skin gives both limits is left alone; otherwise only a missing
            // minimum is filled in.
            if (minimum.absolute != 0 && maximum.absolute != 0)
                continue;
            if (minimum.absolute == 0) {
                if (axis == 0) {
                    // A box 120.7 wide gives a minimum of 120. The relative part of the skin's
                    // rule is kept here, while the height below drops it so that exactly one
                    // item's height remains.
                    minimum.absolute = std::trunc(GetRect().width);
                } else {
                    minimum.absolute = list->GetItemHeight();
                    minimum.relative = 0;
                }
            }
            list->SetSizeLimitRules(axis, minimum, maximum);
        }
    }
    if (list->GetLayout()->yMaximum.absolute > 0)
        list->SnapHeightToItems();
    list->BoundHeightToWindow();
    UpdateLooks();
    return result;
}

RCPtr<LListBox> LComboBox::GetListBox() const {
    return DynamicRCPtrCast<LListBox>(FindChildByName(u"listBox"));
}

RCPtr<LTextBox> LComboBox::GetTextBox() const {
    return DynamicRCPtrCast<LTextBox>(FindChildByName(u"textBox"));
}

const RCPtr<LTaggableObject>& LComboBox::GetItem(int32_t index) const {
    // The range is checked here because the reference returned below comes straight from the
    // list's record.
    if (!m_listBox || index < 0 || index >= m_listBox->GetItemCount())
        return RCPtr<LTaggableObject>::Null();
    return m_listBox->GetItem(index).object;
}

int32_t LComboBox::AddItem(const WString& text) {
    return m_listBox ? InsertItem(m_listBox->GetItemCount(), LListBox::MakeTextItem(text)) : E_FAIL;
}

int32_t LComboBox::InsertItem(int32_t index, const RCPtr<LTaggableObject>& item) {
    if (!item)
        return E_INVALIDARG;
    const RCPtr<LListBox> list = m_listBox;
    if (!list)
        return E_FAIL;
    // Holds the box while the selection may be reported, since a listener could release the last
    // other reference.
    const RCPtr<LComboBox> self(this);
    const int32_t inserted = list->InsertItem(index, item);
    if (inserted < 0)
        return inserted;
    // An item inserted at or before the selected one moves it down: with 2 selected, inserting at
    // 1 makes it 3, inserting at 3 leaves it at 2. The same item stays selected, so nothing is
    // reported.
    if (m_selectedIndex >= index)
        ++m_selectedIndex;
    else if (m_selectedIndex < 0 && item->ToString() == GetText())
        SetSelectedIndex(index);
    return index;
}

int32_t LComboBox::SetItemCount(int32_t count) {
    const RCPtr<LListBox> list = m_listBox;
    if (!list)
        return E_FAIL;
    if (count < 0)
        return E_INVALIDARG;
    const RCPtr<LComboBox> self(this);
    const int32_t result = list->SetItemCount(count);
    // With item 4 selected, a count of 3 drops the selection. The box's text stays and no
    // NID_SELECTION_CHANGE is sent.
    if (m_selectedIndex >= list->GetItemCount())
        m_selectedIndex = -1;
    // The height and side of an open list depend on its item count, so it is placed again.
    if (IsDroppedDown())
        ShowDropDown(true);
    return result;
}

int32_t LComboBox::SetSelectedIndex(int32_t index) {
    const RCPtr<LListBox> list = m_listBox;
    // Clearing the selection leaves the box's text as it is, which lets SetValueFromText keep a
    // text that matches no item. It sends no notification.
    if (!list || index < 0) {
        m_selectedIndex = -1;
        if (list)
            list->DeselectAll();
        return -1;
    }
    const RCPtr<LComboBox> self(this);
    if (list->SelectRange(index, -1, true) < 0) {
        m_selectedIndex = -1;
        return -1;
    }
    // The new index and text are in place before the notification goes out, so listeners read the
    // new state. Choosing the same item again refreshes the text but reports nothing.
    const int32_t previous = m_selectedIndex;
    m_selectedIndex = index;
    ShowItemText(index);
    if (index != previous)
        SendNotification(NID_SELECTION_CHANGE);
    // Reads the field again, as a listener may have selected another item meanwhile.
    return m_selectedIndex;
}

void LComboBox::ShowItemText(int32_t index) {
    const WString text = m_listBox ? m_listBox->GetItemText(index) : WString();
    SetText(text, true);
    if (const RCPtr<LTextBox> textBox = GetTextBox())
        textBox->SetValueFromText(text);
}

OVRESULT LComboBox::SetValueFromText(const WString& text) {
    if (LDropDownControl::SetValueFromText(text) != S_OK)
        return 1;
    // FindItemByText only searches; SetSelectedIndex does the selecting. A result of -1 clears the
    // selection and keeps the text just set.
    SetSelectedIndex(m_listBox ? m_listBox->FindItemByText(text, m_matchCaseBackward) : -1);
    return S_OK;
}

bool LComboBox::IsDroppedDown() const {
    // A list that is visible but has no area counts as closed.
    return m_listBox && m_listBox->GetLayout() && m_listBox->GetLayout()->visible &&
           m_listBox->GetRect().width > 0 && m_listBox->GetRect().height > 0;
}

OVRESULT LComboBox::ShowDropDown(bool open) {
    const RCPtr<LListBox> list = m_listBox;
    if (!list)
        return E_FAIL;
    const RCPtr<LComboBox> self(this);
    if (open && GetParent()) {
        // Guards against recursion: a listener that changes the item count of an open list comes
        // back here through SetItemCount. That inner call places the list without announcing it
        // again.
        if (!m_announcingOpening) {
            m_announcingOpening = true;
            SendNotification(NID_DROPDOWN_OPENING);
            m_announcingOpening = false;
        }
        // Placing comes after the announcement, so items added by a listener count towards the
        // height, and before showing, so the list appears in its final place.
        PlaceList(*list);
    }
    list->SetVisible(open);
    if (!open)
        list->BoundHeightToWindow();
    if (open) {
        if (list->IsDropDownMode())
            HandPressTo(*list);
        list->SetFocus(true);
    }
    return S_OK;
}

void LComboBox::PlaceList(LListBox& list) {
    const RCPtr<LRootWindow>& window = GetRootWindowRef();
    const double clientHeight = window ? window->GetSize().y : 0;
    const double top = GetPositionInRoot().y;
    // The room on each side of the box, less the margin. In a window 600 high, a box 20 high at
    // 500 has 600 - 520 - 5 = 75 below and 500 - 5 = 495 above.
    const double below = clientHeight - (top + GetRect().height) - kListWindowMargin;
    const double above = top - kListWindowMargin;
    const double wanted = double(list.GetItemCount()) * list.GetItemHeight();
    const RCPtr<LControlDescriptor>& descriptor = list.GetDescriptor();
    const double skinMaximum =
        descriptor && descriptor->GetLayout() ? descriptor->GetLayout()->yMaximum.absolute : 0;
    const RCPtr<LLayoutDescriptor> layout = list.GetLayout();
    // Needs a maximum in both the skin and the current layout.
    const bool fixedMaximum = skinMaximum > 0 && layout->yMaximum.absolute != 0;

    // Down if all items fit there or there is at least as much room as above. Ten items of 18 want
    // 180, which exceeds 75, and 75 is less than 495, so the list goes up. A fixed maximum then
    // overrides this: with one of 60 the list fits in the 75 below and goes down after all.
    bool downward = wanted <= below || below >= above;
    if (fixedMaximum && skinMaximum <= below)
        downward = true;
    else if (fixedMaximum && skinMaximum <= above)
        downward = false;
    // Never negative, even when the box lies partly outside the window.
    const double available = std::max(downward ? below : above, 0.0);

    LLayoutDescriptor::SizeLimitRule maximum = layout->yMaximum;
    // A skin maximum is only ever lowered. Without one, 0 stands for no limit when all items fit;
    // otherwise the room becomes the limit.
    if (skinMaximum > 0)
        maximum.absolute = std::min(skinMaximum, available);
    else
        maximum.absolute = wanted <= available ? 0 : available;
    list.SetSizeLimitRules(1, layout->yMinimum, maximum);

    LLayoutDescriptor::PositionRule position = layout->yPosition;
    // Going down, the list's top edge meets the box's bottom edge; going up, its bottom edge meets
    // the box's top edge.
    position.anchor = downward ? 0.0f : 1.0f;
    position.relative = downward ? 1.0f : 0.0f;
    const LLayoutDescriptor::SizeRule size{LLayoutDescriptor::kSizeFixed, WString(), 0,
                                           std::min(wanted, available)};
    list.SetAxisLayoutRules(1, position, size, layout->yDocked);
    KeepDropDownInsideWindow(list);

    // One selection and one scroll: the first item of the box's text, else the first item.
    if (list.SelectItemByText(GetText(), -1, m_matchCaseForward) < 0 && list.GetItemCount() > 0)
        list.SelectRange(0, -1, true);
}

OVRESULT LComboBox::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    const RCPtr<LComboBox> self(this);
    const OVRESULT result = LDropDownControl::OnConditionsChanged(conditions);
    UpdateLooks();
    return result;
}

void LComboBox::UpdateLooks() {
    SelectLook(ChooseDropDownLook());
}

int32_t LComboBox::OnKey(const RCPtr<LKeyParam>& key) {
    if (!key)
        return 1;
    const uint32_t word = key->key.keyWord;
    // Enter opens the list only while it is closed. On an open list it gives 1.
    if (!IsDroppedDown() && (word == kComboDown || word == kComboEnter)) {
        ShowDropDown(true);
        return 0;
    }
    if (IsDroppedDown() && word == kComboEscape) {
        // Hiding the list directly is enough for the look, because OnListVisibilityChange follows
        // the list's visibility.
        m_listBox->SetVisible(false);
        return 0;
    }
    return 1;
}

OVRESULT LComboBox::HandleHotKey(const RCPtr<LKeyParam>& key) {
    if (key && key->key.keyWord == kComboEscape && IsDroppedDown()) {
        m_listBox->SetVisible(false);
        return S_OK;
    }
    return LDropDownControl::HandleHotKey(key);
}

const WString& LComboBox::GetToolTipText() const {
    return IsLabelTextTooWide() ? GetText() : LControl::GetToolTipText();
}

int LComboBox::OnListVisibilityChange(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    UpdateLooks();
    return 0;
}

int LComboBox::OnItemActivated(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    // The activated item is taken from the list's caret, as the notification's data is not read.
    if (const RCPtr<LListBox> list = m_listBox)
        SetSelectedIndex(list->GetCaretIndex());
    return 1;
}

int LComboBox::OnTextBoxValidating(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    // Sent on from the box, so listeners need to know only the box and not its text box.
    SendOn(*this, NID_TEXTBOX_VALIDATING, notification);
    return 1;
}

int LComboBox::OnTextBoxValidated(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    const RCPtr<LComboBox> self(this);
    auto* params =
        notification ? dynamic_cast<LTextValidationParams*>(notification->GetData().Get()) : nullptr;
    const RCPtr<LListBox> list = m_listBox;
    // The search selects the item in the list and gives its index, which SetSelectedIndex then
    // takes over. Without a match, a list or usable data the selection is cleared. This comes
    // before the notification is sent on, so listeners find the new selection.
    SetSelectedIndex(params && list ? list->SelectItemByText(params->GetText(), -1, m_matchCaseForward) : -1);
    SendOn(*this, NID_TEXTBOX_VALIDATED, notification);
    return 1;
}

int LComboBox::OnTextBoxTextChange(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    SendOn(*this, NID_TEXTBOX_TEXT_CHANGE, notification);
    return 1;
}

int LComboBox::OnTextBoxFocusChange(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    auto* conditions =
        notification ? dynamic_cast<LConditionsParam*>(notification->GetData().Get()) : nullptr;
    // Only gaining the focus closes the list; losing it, as when ShowDropDown focuses the list,
    // must not.
    if (conditions && (conditions->WentOn() & kHasFocus) && m_listBox)
        m_listBox->SetVisible(false);
    return 0;
}

void LComboBox::Receive(const RCPtr<LNotificationDistributor>& sender,
                        const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_comboHandler, sender, notification))
        LDropDownControl::Receive(sender, notification);
}

int32_t LComboBox::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    // The class handler's entry goes first; the result is the base class's alone.
    ForgetClassHandlerEntry(m_comboHandler, sender, id);
    return LDropDownControl::Unsubscribe(sender, id);
}

} // namespace OV
