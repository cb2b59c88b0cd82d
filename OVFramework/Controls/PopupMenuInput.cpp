/*
 * Turns keys, clicks, pointer movement, focus changes and idle passes into the opening, closing
 * and activating of a chain of popup menus. Keys and clicks open a submenu at once through
 * EnterSubmenu, while a pointer resting on an item goes through a timer that OnSelectionChanged
 * starts and OnIdle reads. The item and popup of the open submenu are shared state, against which
 * the selection, the timer and a child's call to its parent are checked. Several functions hold a
 * counted reference to this before they close or notify, so that the object outlives the call.
 */
#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/PopupMenu.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "Platform/Window/VirtualKeys.h"

namespace OV {

namespace {

// In ticks of the application's clock. OnIdle waits for more than this, so 250 is still too early
// and 251 is enough.
constexpr uint32_t kSubmenuDelay = 250;

constexpr uint32_t kMenuLeft = KeyCode::Pressed(Platform::Window::VK_LEFT);
constexpr uint32_t kMenuRight = KeyCode::Pressed(Platform::Window::VK_RIGHT);
constexpr uint32_t kMenuEscape = KeyCode::Pressed(Platform::Window::VK_ESCAPE);
constexpr uint32_t kMenuEnter = KeyCode::Pressed(Platform::Window::VK_RETURN);

uint32_t TickNow() {
    return GetApplicationServices().GetTickCount();
}

} // namespace

// Asking for the focus while the menu already has it closes a menu that closes on activation.
// m_focusReturning suspends that for one call, since it is cleared here whatever the outcome.
OVRESULT LPopupMenu::SetFocus(bool forward) {
    const RCPtr<LControl> self(this);
    if ((HasFocus() || ContainsFocus()) && !m_focusReturning && m_closeOnActivate && !m_closing)
        CloseMenu();
    m_focusReturning = false;
    return LCheckedListBox::SetFocus(forward);
}

OVRESULT LPopupMenu::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    if (!conditions)
        return S_OK;
    const RCPtr<LControl> self(this);
    const int32_t changed = conditions->Changed();
    const bool top = !GetParentPopup();
    // Both focus bits must be gone from the new state: focus that moves to a control inside the
    // menu keeps kContainsFocus and leaves the menu open. A submenu does not close itself here.
    if ((changed & (kHasFocus | kContainsFocus)) && top &&
        !(conditions->newConditions & (kHasFocus | kContainsFocus)) && IsShowing(false) &&
        m_closeOnActivate && !m_closing)
        CloseMenu();
    if (changed & kShowing) {
        if (conditions->newConditions & kShowing) {
            // A window loads its own keys after its controls join it, so a menu given its owner then has
            // not seen them yet.
            if (BuildItemHotKeys(m_menu))
                LayoutMenu();
            UpdateItemStates();
        } else if (top)
            CloseSubmenu();
    }
    return S_OK;
}

// Answers 0 for a key that is used up and 1 for one left to others. Left and Right are used up
// even without a parent or a submenu to act on, so the list does not see them.
int32_t LPopupMenu::OnKey(const RCPtr<LKeyParam>& key) {
    if (!key)
        return 1;
    const RCPtr<LControl> self(this);
    const uint32_t word = key->key.keyWord;
    const int32_t caret = GetCaretIndex();
    if (word == kMenuLeft) {
        if (const RCPtr<LPopupMenu> parent = GetParentPopup())
            parent->CloseSubmenu();
        return 0;
    }
    if (word == kMenuRight) {
        if (HasSubItems(caret))
            EnterSubmenu(caret, true);
        return 0;
    }
    if (word == kMenuEscape) {
        if (m_closeOnActivate) {
            // A close already under way is not started again, but the key still counts as used.
            if (!m_closing)
                CloseMenu();
            return 0;
        }
        // A menu that its title hides: a submenu closes, as Left does; the title closes the top one.
        if (const RCPtr<LPopupMenu> parent = GetParentPopup()) {
            parent->CloseSubmenu();
            return 0;
        }
        return 1;
    }
    // An item with sub-items opens its submenu, as Right does; nothing hides or closes.
    if (word == kMenuEnter && HasSubItems(caret)) {
        EnterSubmenu(caret, false);
        return 0;
    }
    return LCheckedListBox::OnKey(key);
}

OVRESULT LPopupMenu::OnLeftButtonUp(const RCPtr<LMouseButtonParam>& param) {
    // A click on an item with sub-items opens its submenu, as Enter does.
    if (param && IsDropDownMode()) {
        const int32_t index = GetItemIndexAtPoint({param->x, param->y});
        if (HasSubItems(index)) {
            const RCPtr<LControl> self(this);
            EnterSubmenu(index, false);
            return S_OK;
        }
    }
    return LCheckedListBox::OnLeftButtonUp(param);
}

// With reopen false, an item whose submenu is already open is left alone, focus included. With
// reopen true the submenu is opened again and given the focus.
void LPopupMenu::EnterSubmenu(int32_t index, bool reopen) {
    if (!reopen && m_openSubmenuItem && m_openSubmenuItem == GetMenuItem(index))
        return;
    if (OpenSubmenu(index) < 0 || !m_openSubPopup)
        return;
    const RCPtr<LPopupMenu> subPopup = m_openSubPopup;
    subPopup->SelectRange(0, -1, true);
    // The keys go on in the submenu: Up and Down move there, Left closes it.
    if (!subPopup->HasFocus() && !subPopup->ContainsFocus())
        subPopup->SetFocus(true);
}

// Lets a drag begun in this menu carry on in another: once the pointer is outside this menu's
// rectangle, the control under it gets the left button's capture.
OVRESULT LPopupMenu::OnMouseMoved(const RCPtr<LPointWithModifiersParam>& param) {
    const OVRESULT result = LCheckedListBox::OnMouseMoved(param);
    const RCPtr<LRootWindow> window = GetRootWindowRef();
    if (!param || !m_leftDrag || !window)
        return result;
    const RectT<double>& rect = GetRect();
    if (param->x >= 0 && param->y >= 0 && param->x < rect.width && param->y < rect.height)
        return result;
    const RCPtr<LControl> self(this);
    const PointT<double> origin = GetPositionInRoot();
    // From this menu's coordinates to the root's: with the menu at (200, 100), a pointer at (-30,
    // 10) is at (170, 110) in the root.
    const PointT<int32_t> rootPoint{param->x + static_cast<int32_t>(origin.x),
                                    param->y + static_cast<int32_t>(origin.y)};
    PointT<int32_t> local;
    RCPtr<LControl> target = window->HitTest(rootPoint, local, false);
    if (!target)
        return result;
    // A menu title takes the drag; else the popup of the chain under the pointer.
    if (!dynamic_cast<IMenuTitle*>(target.Get())) {
        while (target && !dynamic_cast<LPopupMenu*>(target.Get()))
            target = target->GetParent();
        // A popup of some other chain must not take the drag.
        if (!target || !IsInMenuChain(target.Get()))
            return result;
    }
    target->BeginButtonCapture(LMouseButtonParam::kLeft, 0, 0);
    return result;
}

OVRESULT LPopupMenu::OnIdle() {
    // The unsigned difference stays right when the tick count wraps: a start at 0xFFFFFFF0 and a
    // reading of 0x10 give 32.
    if (m_submenuTimerPending && TickNow() - m_submenuTimerStart > kSubmenuDelay) {
        const RCPtr<LControl> self(this);
        CloseSubmenu();
        // The caret is read now, not when the timer started, so the submenu opened belongs to the
        // item selected at this moment. An item without sub-items just leaves the old submenu
        // closed.
        const int32_t caret = GetCaretIndex();
        if (HasSubItems(caret))
            OpenSubmenu(caret);
    }
    return S_OK;
}

// A second start restarts the wait but does not begin idle processing again: the pending flag
// pairs one BeginIdleProcessing with one EndIdleProcessing.
void LPopupMenu::StartSubmenuTimer() {
    m_submenuTimerStart = TickNow();
    if (!m_submenuTimerPending) {
        m_submenuTimerPending = true;
        BeginIdleProcessing();
    }
}

void LPopupMenu::StopSubmenuTimer() {
    if (m_submenuTimerPending) {
        m_submenuTimerPending = false;
        EndIdleProcessing();
    }
}

// Chooses what the new caret item means for the timer: an item whose submenu is not open may start
// it, the item of the open submenu stops it, and a plain item starts it to close the submenu left
// open.
void LPopupMenu::OnSelectionChanged() {
    const int32_t caret = GetCaretIndex();
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(caret);
    if (!item)
        return;
    const RCPtr<LControl> self(this);
    if (const RCPtr<LPopupMenu> parent = GetParentPopup())
        parent->ReselectOpenSubmenuItem();
    if (item->GetItemCount() > 0 && item != m_openSubmenuItem) {
        // Only the pointer opens a submenu after a while; the keys open it with Right.
        const RCPtr<LRootWindow> window = GetRootWindowRef();
        const RCPtr<LListBoxItem> control = GetItemControl(GetItemControlIndex(caret));
        if (window && control) {
            const PointT<double> origin = GetPositionInRoot();
            const RectT<double> client = GetClientRect(-1);
            const PointT<int32_t> pointer = window->GetCursorPosition();
            // Brings the pointer into the coordinates of the item controls. Vertically, a pointer
            // at 150 with the menu at 100, the client area at 4 and a scroll offset of 60 gives
            // 106, which hits an item from 100 to 120.
            const double x = pointer.x - origin.x - client.x + GetScrollOffset().x;
            const double y = pointer.y - origin.y - client.y + GetScrollOffset().y;
            const RectT<double>& rect = control->GetRect();
            if (x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height)
                StartSubmenuTimer();
        }
    } else if (item == m_openSubmenuItem) {
        // Back on the item of the open submenu, a pending timer would close that submenu.
        StopSubmenuTimer();
    } else if (item->GetItemCount() == 0 && m_openSubPopup) {
        StartSubmenuTimer();
    }
}

// Called by a submenu when its selection changes. The caret returns to the item that opened it and
// the timer stops, so items the pointer crossed on its way into the submenu do not close it.
void LPopupMenu::ReselectOpenSubmenuItem() {
    if (!m_openSubmenuItem || GetMenuItem(GetCaretIndex()) == m_openSubmenuItem)
        return;
    for (int32_t index = GetItemCount() - 1; index >= 0; --index) {
        if (GetMenuItem(index) == m_openSubmenuItem) {
            const RCPtr<LControl> self(this);
            SelectRange(index, index, true);
            break;
        }
    }
    StopSubmenuTimer();
}

void LPopupMenu::OnItemActivated() {
    const int32_t caret = GetCaretIndex();
    if (HasSubItems(caret))
        EnterSubmenu(caret, false);
    else if (const RCPtr<LMenuItemDescriptor> item = GetMenuItem(caret))
        ActivateMenuItem(item);
}

// The order matters: focus goes back and the menu is hidden before the owner hears of the
// activation, so its handler runs with the menu off the screen. Without an owner nothing is sent,
// but the menu still closes.
void LPopupMenu::ActivateMenuItem(const RCPtr<LMenuItemDescriptor>& item) {
    if (!item)
        return;
    const RCPtr<LControl> self(this);
    RestoreFocusBeforeMenu();
    if (m_closeOnActivate && !m_closing)
        SetVisible(false);
    if (const RCPtr<LNotificationReceiver> owner = GetOwner()) {
        SendNotification(NID_ITEM_ACTIVATED);
        const RCPtr<LMenuActivationParam> param(new LMenuActivationParam(m_menu, GetCaretIndex()));
        SendNotificationTo(owner, item->GetIdentifier().GetBuffer(), param);
    }
    // Tested again because the handlers just notified may have begun closing the menu.
    if (m_closeOnActivate && !m_closing)
        CloseMenu();
}

// Walks up all the ancestors and asks every menu bar among them, not just the nearest.
void LPopupMenu::RestoreFocusBeforeMenu() {
    for (LControl* ancestor = GetParent().Get(); ancestor; ancestor = ancestor->GetParent().Get()) {
        if (auto* menuBar = dynamic_cast<IMenuBar*>(ancestor))
            menuBar->RestoreFocusBeforeMenu();
    }
}

int LPopupMenu::OnItemHoverConditionChange(RCPtr<LNotificationDistributor> sender,
                                           RCPtr<LNotification> notification) {
    auto* conditions =
        notification ? dynamic_cast<LConditionsParam*>(notification->GetData().Get()) : nullptr;
    auto* control = dynamic_cast<LControl*>(sender.Get());
    if (!conditions || !control)
        return 0;
    // The status text follows the edges of the hover bit; a change of other conditions leaves it
    // alone.
    const bool was = (conditions->oldConditions & kHover) != 0;
    const bool is = (conditions->newConditions & kHover) != 0;
    // Without a status bar the application answers E_FAIL, which changes nothing here.
    if (is && !was) {
        const RCPtr<LMenuItemDescriptor> item = GetMenuItem(GetItemIndexOfControl(control));
        if (item && !item->GetStatusText().IsEmpty())
            GetApplicationServices().SetStatusText(item->GetStatusText(), false);
    } else if (was && !is) {
        GetApplicationServices().ResetStatusText(false);
    }
    return 0;
}

} // namespace OV
