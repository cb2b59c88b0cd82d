#pragma once

#include "OVFramework/ControlBase/MenuDescriptor.h"
#include "OVFramework/ControlBase/MenuItemUpdater.h"
#include "OVFramework/ControlBase/PopupMenu.h"
#include "OVFramework/Controls/CheckedListBox.h"
#include "OVFramework/Controls/MenuListBoxItem.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace OV {

class LLabel;

// A menu bar above a popup: the control focused before its menu opened gets the focus back before the
// chosen command goes out, so that the command acts on it.
class IMenuBar {
public:
    virtual void RestoreFocusBeforeMenu() = 0;

protected:
    ~IMenuBar() = default;
};

// A menu title (a combo menu): a drag that leaves a popup for the title moves on to that title's menu.
class IMenuTitle {
protected:
    ~IMenuTitle() = default;
};

// One level of a menu ("Framework.PopupMenu"): a checked list box in drop-down mode whose items are the
// items of a menu descriptor. The check box of an item control shows the item's check mark, the item's
// marked flag that it has a submenu, and its "hotKeyLabel" the key bound to its command. Items with
// sub-items open a sub-popup, a copy of the popup's own description named "submenu", beside them. The owner
// decides the items' states when the popup shows and receives the chosen command, a notification whose id
// is the item's identifier with an LMenuActivationParam as data. Serves context menus, the drop-downs of
// combo menus and, through them, the menu bar.
class LPopupMenu : public LCheckedListBox, public IPopupMenu {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LPopupMenu>(out, parent, descriptor);
    }

    LPopupMenu(const RCPtr<LControl>& parent, const WString& name) : LCheckedListBox(parent, name) {}

    // Control entry points (PopupMenu.cpp, PopupMenuInput.cpp).
    // Taking the focus back from elsewhere in the window closes the menu.
    OVRESULT SetFocus(bool forward) override;
    // Losing the focus closes a top popup; becoming visible asks the owner for the items' states.
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) override;
    OVRESULT TakeFocusOnClick(const RCPtr<LControl>& /*child*/) override { return S_OK; }
    OVRESULT OnMouseMoved(const RCPtr<LPointWithModifiersParam>& param) override;
    OVRESULT OnLeftButtonUp(const RCPtr<LMouseButtonParam>& param) override;
    int32_t OnKey(const RCPtr<LKeyParam>& key) override;
    OVRESULT OnIdle() override;
    OVRESULT Initialize() override;
    // Unclipped and hidden until shown.
    OVRESULT LayoutParts() override;

    // List box operations.
    OVRESULT AddItemControl() override;
    OVRESULT UpdateItemControl(int32_t index) override;
    int32_t GetContentHeight() const override;
    // A separator's row is thinner than an item's.
    int32_t GetRowHeight(int32_t index) const override;
    // Scrolled, the rows move a step of the item height each, separators too: the steps reach the first row
    // of the last page.
    int32_t GetScrollHeight() const override;
    bool IsItemSelectable(int32_t index) const override;
    // The items keep the menu's order.
    void SwapItems(int32_t /*a*/, int32_t /*b*/) override {}

    // The text and hot-key text of the item with the room around them; 0 past the items.
    virtual int32_t MeasureItemWidth(int32_t index) const;

    // The menu and its owner.
    // E_INVALIDARG for no menu; else shows a copy of it.
    OVRESULT SetMenu(const RCPtr<LMenuDescriptor>& menu) override;
    const RCPtr<LMenuDescriptor>& GetMenu() const { return m_menu; }
    // E_INVALIDARG for none, E_FAIL when an owner is set already (the first stays).
    OVRESULT SetOwner(const RCPtr<LNotificationReceiver>& owner);
    // The owner given, else the nearest ancestor that is not a popup menu.
    RCPtr<LNotificationReceiver> GetOwner() const;
    void SetMenuItemUpdater(const RCPtr<LMenuItemUpdater>& updater) { m_menuItemUpdater = updater; }
    // The updater given, else the owner control's, kept from then on.
    RCPtr<LMenuItemUpdater> GetMenuItemUpdater();
    // Without it (a combo menu's popup) the popup never hides or closes itself: its title does.
    void SetCloseOnActivate(bool closeOnActivate) { m_closeOnActivate = closeOnActivate; }
    bool GetCloseOnActivate() const { return m_closeOnActivate; }
    // The parent when it is a popup menu.
    RCPtr<LPopupMenu> GetParentPopup() const;
    const RCPtr<LPopupMenu>& GetOpenSubPopup() const { return m_openSubPopup; }
    bool IsClosing() const { return m_closing; }

    // Shows the popup at the pointer, inside the root window, and gives it the focus. 0.
    OVRESULT ShowAtCursor() override;

    // Submenus. OpenSubmenu: E_INVALIDARG for an item without sub-items; else the sub-popup shows beside the
    // item, to the left when the right has no room. ShowSubmenuOf: the sub-popup side, showing the parent's
    // item. 0.
    OVRESULT OpenSubmenu(int32_t index);
    OVRESULT ShowSubmenuOf(int32_t index);
    OVRESULT CloseSubmenu();
    // Closes the whole chain from its top popup.
    void CloseMenu();
    // Every menu bar among the ancestors gives the focus back to the control that had it before the menu.
    void RestoreFocusBeforeMenu();

    // Item states: the owner's control may change what each command item shows.
    void UpdateItemStates();
    // E_INVALIDARG past the items, 1 when nothing changed, else 0.
    OVRESULT ApplyItemState(int32_t index, const LMenuItemInfo& information);

    // Layout. LayoutMenu: 0, or 1 without item controls.
    OVRESULT LayoutMenu();
    void ApplySizeLimits();
    // Gives every command item without a hot-key text the text of the first key bound to its command: the
    // owner control's own keys, then its window's, then the application's. Whether an item got a text.
    bool BuildItemHotKeys(const RCPtr<LMenuDescriptor>& menu);
    // The menu of the item paths of the popup's string table; 1 without a table.
    OVRESULT LoadMenuFromStringTable();

    // Hides the popup and hands the item's command to the owner.
    void ActivateMenuItem(const RCPtr<LMenuItemDescriptor>& item);
    // Whether the control is one of the open sub-popups below or one of the popups above.
    bool IsInMenuChain(const LControl* control) const;
    RCPtr<LMenuListBoxItem> GetMenuItemControl(int32_t position) const;
    static RCPtr<LLabel> GetHotKeyLabel(const RCPtr<LControl>& itemControl);

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LPopupMenu() override = default;

    void OnSelectionChanged() override;
    void OnItemActivated() override;

private:
    // The menu item shown by the list item; null past the items.
    RCPtr<LMenuItemDescriptor> GetMenuItem(int32_t index) const;
    bool HasSubItems(int32_t index) const;
    // Opens the item's submenu with its first item selected; unless reopen, not when it is open already.
    void EnterSubmenu(int32_t index, bool reopen);
    // Places the sub-popup beside the item, inside the root window.
    void PlaceSubPopup(int32_t index);
    // Puts the axis's position rule where the corner lands at the point of the parent's content.
    void SetPosition(int32_t axis, double position);
    void StartSubmenuTimer();
    void StopSubmenuTimer();
    void ReselectOpenSubmenuItem();
    int OnItemHoverConditionChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);

    RCPtr<LNotificationHandler<LPopupMenu>> m_popupHandler;
    RCPtr<LMenuDescriptor> m_menu;
    RCPtr<LPopupMenu> m_openSubPopup;
    RCPtr<LMenuItemDescriptor> m_openSubmenuItem;
    RCPtr<LNotificationReceiver> m_owner;
    RCPtr<LMenuItemUpdater> m_menuItemUpdater;
    bool m_submenuTimerPending = false;
    uint32_t m_submenuTimerStart = 0;
    bool m_focusReturning = false;
    // While the menu's records are set one by one: each item control is brought up to date once after.
    bool m_itemUpdatesDeferred = false;
    // While the owner's item states are read, a changed label lays the menu out once at the end, not once
    // per item.
    bool m_readingItemStates = false;
    bool m_layoutAfterItemStates = false;
    bool m_closeOnActivate = true;
    bool m_closing = false;
    int32_t m_separatorHeight = 0;
    int32_t m_separatorCount = 0;
    // The room around an item's two texts; measured again while negative.
    int32_t m_extraItemWidth = -1;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LPopupMenu);
