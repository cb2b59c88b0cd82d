/*
 * Gives a control its context menus: builds them from string table entries, shows one in a popup
 * child and keeps handlers for the hot keys of their commands. SetContextMenu sends the menu
 * through RegisterMenuCommands, which ties leaf commands that FindCommandKeys can resolve to
 * OnMenuCommandHotKey. That handler resolves the keys again and passes the command to their
 * receiver. ShowContextMenu does not depend on the stored menu; it shows the one it is handed.
 */
#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/PopupMenu.h"
#include "OVFramework/ControlBase/RootWindow.h"

#include <set>

namespace OV {
namespace {

constexpr char16_t kContextMenuName[] = u"contextMenu";
constexpr char16_t kContextMenuPrefix[] = u"CONTEXT_MENU";

// The keys that bind the command: the root window's first, then the application's; null when neither does.
RCPtr<LGlobalHotKeyManager> FindCommandKeys(LControl& control, const char16_t* command) {
    if (const RCPtr<LRootWindow>& rootWindow = control.GetRootWindowRef()) {
        if (rootWindow->GetHotKeyManager()->HasCommand(command))
            return rootWindow->GetHotKeyManager();
    }
    RCPtr<LGlobalHotKeyManager> keys = GetApplicationServices().GetHotKeyManager();
    return keys && keys->HasCommand(command) ? keys : RCPtr<LGlobalHotKeyManager>();
}

// The menu of the entries whose ids begin with the group name and ".", which the item paths lose.
RCPtr<LMenuDescriptor> BuildGroupMenu(const LStringTable& strings, const WString& group) {
    const WString prefix = group + WString(u".");
    Array<LStringTable::Entry> entries;
    strings.GetStringsWithPrefix(prefix, entries);
    for (uint32_t index = 0; index < entries.GetCount(); ++index) {
        WString& key = entries.GetItem(index)->first;
        // Trimmed in place, dot included: for group "CONTEXT_MENU_A" the prefix has 15 characters,
        // so "CONTEXT_MENU_A.File.Open" becomes "File.Open".
        key = key.Mid(prefix.GetLength());
    }
    RCPtr<LMenuDescriptor> menu;
    return LMenuDescriptor::BuildFromItemPaths(menu, entries);
}

} // namespace

OVRESULT LControl::SetContextMenu(const RCPtr<LMenuDescriptor>& menu) {
    const RCPtr<LControl> self(this);
    // The old menu's commands go before the new ones come; in the other order, a command found in
    // both menus would lose the handler it had just been given.
    if (const RCPtr<LMenuDescriptor> old = m_contextMenu)
        RegisterMenuCommands(old, false);
    m_contextMenu = menu;
    if (menu)
        RegisterMenuCommands(menu, true);
    return S_OK;
}

OVRESULT LControl::RegisterMenuCommands(const RCPtr<LMenuDescriptor>& menu, bool registerCommands) {
    if (!menu)
        return E_INVALIDARG;
    for (uint32_t index = 0; index < menu->GetItemCount(); ++index) {
        const RCPtr<LMenuItemDescriptor> item = menu->GetItem(index);
        // An item with children is a submenu: its leaves are registered by recursion, and its own
        // identifier gets no handler.
        if (item->GetItemCount() > 0) {
            RegisterMenuCommands(item, registerCommands);
            continue;
        }
        const char16_t* command = item->GetIdentifier().GetBuffer();
        // Skips a command that no key manager binds, and every command while the control has no
        // handler object.
        if (!m_handler || !FindCommandKeys(*this, command))
            continue;
        if (registerCommands)
            m_handler->RegisterAnySenderHandler(&LControl::OnMenuCommandHotKey, command);
        else
            m_handler->UnregisterHandler(RCPtr<LNotificationDistributor>(), command);
    }
    return S_OK;
}

int LControl::OnMenuCommandHotKey(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    if (!notification)
        return 1;
    const RCPtr<LControl> self(this);
    const WString command = GetNotificationName(notification->GetID());
    // Resolved at each firing, not remembered from registration, so a root window that has since
    // bound the command takes precedence over the application.
    const RCPtr<LGlobalHotKeyManager> keys = FindCommandKeys(*this, command.GetBuffer());
    if (!keys)
        return 1;
    // The window's commands keep their data; the application's come without, as its keys send them.
    const RCPtr<LRootWindow>& rootWindow = GetRootWindowRef();
    const bool windowKeys = rootWindow && keys == rootWindow->GetHotKeyManager();
    SendNotificationTo(keys->GetReceiver(), command.GetBuffer(),
                       windowKeys ? notification->GetData() : RCPtr<LRefCountedObject>());
    return 1;
}

OVRESULT LControl::ShowContextMenu(const RCPtr<LMenuDescriptor>& menu) {
    if (!menu)
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory();
    const RCPtr<LControlDescriptor> descriptor =
        factory ? factory->FindControlDescriptor(kContextMenuName) : RCPtr<LControlDescriptor>();
    if (!descriptor)
        return E_FAIL;
    RCPtr<LControl> popup;
    factory->CreateControl(popup, descriptor, self);
    // The cast of a null popup is null too, so a failed creation and a child of the wrong type
    // share the branch below; only the latter has something to close.
    auto* popupMenu = dynamic_cast<IPopupMenu*>(popup.Get());
    // A popup that could not join this control (one of its name is still open) has nowhere to show.
    if (!popupMenu || popup->GetParent() != self) {
        if (popup)
            popup->Close();
        return E_FAIL;
    }
    // Kept hidden until the menu is set and OnContextMenuCreated has had its chance to adjust the
    // popup.
    popup->SetVisible(false);
    popupMenu->SetMenu(menu);
    OnContextMenuCreated(popup);
    popupMenu->ShowAtCursor();
    return S_OK;
}

OVRESULT LControl::BuildContextMenuFromStrings(RCPtrArray<LMenuDescriptor, 1, 0>& output) const {
    const RCPtr<LStringTable> strings = GetStringTable();
    if (!strings)
        return S_FALSE;
    const WString prefix(kContextMenuPrefix);
    Array<LStringTable::Entry> entries;
    strings->GetStringsWithPrefix(prefix + WString(u"."), entries);
    // Entries directly under "CONTEXT_MENU." make one menu and end the search; suffixed groups are
    // looked at only when there are none.
    if (entries.GetCount() > 0) {
        output.Add(BuildGroupMenu(*strings, prefix));
        return S_FALSE;
    }
    strings->GetStringsWithPrefix(prefix, entries);
    // The set merges entries of one group and fixes the menu order: "CONTEXT_MENU_B.Copy",
    // "CONTEXT_MENU_A.Open" and "CONTEXT_MENU_A.Close" give two menus, A before B.
    std::set<WString> groups;
    for (uint32_t index = 0; index < entries.GetCount(); ++index) {
        const WString& key = entries.GetItem(index)->first;
        const int32_t dot = key.Find(WString(u"."));
        groups.insert(dot < 0 ? key : key.Left(dot));
    }
    for (const WString& group : groups)
        output.Add(BuildGroupMenu(*strings, group));
    return S_FALSE;
}

} // namespace OV
