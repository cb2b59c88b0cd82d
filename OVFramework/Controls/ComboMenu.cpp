/*
 * Runs a menu title that opens its "popupMenu" child, and lets an open menu move along a row of
 * such titles with the pointer. The popup is looked up on each use, and its visibility and size
 * are the only record of being open, so no flag can disagree with it. Steps that show or hide a
 * popup, or change the title's conditions, end in UpdateLook. Popup notifications arrive through
 * m_comboMenuHandler, which Initialize sets up.
 */
#include "OVFramework/Controls/ComboMenu.h"

#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "Platform/Window/VirtualKeys.h"

namespace OV {

namespace {

constexpr uint32_t kComboMenuEscape = KeyCode::Pressed(Platform::Window::VK_ESCAPE);

// Look indices given to SelectLook; a skin must list its looks in this order.
constexpr int32_t kComboMenuNormalLook = 0;
constexpr int32_t kComboMenuPointerOverLook = 1;
constexpr int32_t kComboMenuOpenLook = 2;
constexpr int32_t kComboMenuDisabledLook = 3;

constexpr char16_t kPopupName[] = u"popupMenu";

} // namespace

OVRESULT LComboMenu::Initialize() {
    if (Failed(LDropDownControl::Initialize()))
        return E_FAIL;
    const RCPtr<LPopupMenu> popup = GetPopup();
    if (!popup)
        return E_FAIL;
    m_comboMenuHandler = LNotificationHandler<LComboMenu>::Create(this);
    const bool registered =
        Succeeded(m_comboMenuHandler->RegisterHandler(&LComboMenu::OnPopupVisibilityChange, popup,
                                                      NID_VISIBLITY_CONDITION_CHANGE)) &&
        Succeeded(m_comboMenuHandler->RegisterHandler(&LComboMenu::OnPopupItemActivated, popup,
                                                      NID_ITEM_ACTIVATED));
    // The popup leaves closing to its owner: OnPopupItemActivated hides it and updates the title.
    popup->SetCloseOnActivate(false);
    return registered ? S_OK : E_FAIL;
}

OVRESULT LComboMenu::LayoutParts() {
    const OVRESULT result = LDropDownControl::LayoutParts();
    UpdateLook();
    return result;
}

RCPtr<LPopupMenu> LComboMenu::GetPopup() const {
    return DynamicRCPtrCast<LPopupMenu>(FindChildByName(kPopupName));
}

RCPtr<LComboMenu> LComboMenu::FindOpenSibling() const {
    const RCPtr<LControl>& parent = GetParent();
    // Without a parent there is no row, so only this title itself can be the open one.
    if (!parent)
        return IsDroppedDown() ? RCPtr<LComboMenu>(const_cast<LComboMenu*>(this)) : RCPtr<LComboMenu>();
    const LControl::ChildControlList& siblings = parent->GetChildren();
    // Runs from the last inserted child to the first. Children of other types fail the cast and
    // are passed over, and the result can be this title itself.
    for (uint32_t index = siblings.GetCount(); index-- > 0;) {
        const RCPtr<LComboMenu> title =
            DynamicRCPtrCast<LComboMenu>(siblings.GetAt(index, LControl::kInsertionOrder));
        if (title && title->IsDroppedDown())
            return title;
    }
    return RCPtr<LComboMenu>();
}

bool LComboMenu::IsDroppedDown() const {
    const RCPtr<LPopupMenu> popup = GetPopup();
    return popup && popup->GetLayout() && popup->GetLayout()->visible && popup->GetRect().width > 0 &&
           popup->GetRect().height > 0;
}

OVRESULT LComboMenu::ShowDropDown(bool open) {
    const RCPtr<LPopupMenu> popup = GetPopup();
    if (!popup)
        return E_FAIL;
    // Holds the title through showing and focusing, which can run listeners.
    const RCPtr<LComboMenu> self(this);
    popup->SetVisible(open);
    // Placed once showing: showing may widen it (its owner's labels, its window's keys).
    if (open)
        KeepDropDownInsideWindow(*popup);
    if (open)
        popup->SetFocus(true);
    UpdateLook();
    if (open)
        HandPressTo(*popup);
    return S_OK;
}

OVRESULT LComboMenu::HandleHotKey(const RCPtr<LKeyParam>& key) {
    const RCPtr<LPopupMenu> popup = GetPopup();
    if (!key || key->key.keyWord != kComboMenuEscape || !popup || !IsDroppedDown())
        return LDropDownControl::HandleHotKey(key);
    const RCPtr<LComboMenu> self(this);
    // The focus goes back while the popup is still showing, before it is hidden.
    popup->RestoreFocusBeforeMenu();
    popup->SetVisible(false);
    UpdateLook();
    return S_OK;
}

OVRESULT LComboMenu::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    const RCPtr<LComboMenu> self(this);
    UpdateLook();
    // Changed alone would also be true when the pointer leaves; m_pointerOver narrows it to
    // arriving. A disabled title does not take the menu over.
    if (conditions && IsEnabled(true) && (conditions->Changed() & kPointerOver) && m_pointerOver) {
        // One menu of a row open: the pointer arriving at another title moves the open menu there.
        const RCPtr<LComboMenu> open = FindOpenSibling();
        // If no menu in the row is open, pointing at a title opens nothing, and if this one is
        // open it stays. The other popup is hidden before this one opens, so the two never show
        // together.
        if (open && open != self) {
            if (const RCPtr<LPopupMenu> popup = open->GetPopup())
                popup->SetVisible(false);
            open->UpdateLook();
            ShowDropDown(true);
        }
    }
    return LDropDownControl::OnConditionsChanged(conditions);
}

void LComboMenu::UpdateLook() {
    // Disabled outranks open, and open outranks the pointer, so an open title keeps its open look
    // when the pointer moves into the popup.
    if (!IsEnabled(true))
        SelectLook(kComboMenuDisabledLook);
    else if (IsDroppedDown())
        SelectLook(kComboMenuOpenLook);
    else
        SelectLook(m_pointerOver ? kComboMenuPointerOverLook : kComboMenuNormalLook);
}

int LComboMenu::OnPopupVisibilityChange(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    UpdateLook();
    return 0;
}

int LComboMenu::OnPopupItemActivated(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    // Keeps the title alive until UpdateLook below has run, whatever hiding the popup sets off.
    const RCPtr<LComboMenu> self(this);
    if (const RCPtr<LPopupMenu> popup = GetPopup())
        popup->SetVisible(false);
    UpdateLook();
    return 1;
}

void LComboMenu::Receive(const RCPtr<LNotificationDistributor>& sender,
                         const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_comboMenuHandler, sender, notification))
        LDropDownControl::Receive(sender, notification);
}

int32_t LComboMenu::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    // Removes the entry from this class's handler before the base class drops its own and supplies
    // the result.
    ForgetClassHandlerEntry(m_comboMenuHandler, sender, id);
    return LDropDownControl::Unsubscribe(sender, id);
}

} // namespace OV
