/*
 * Maps commands to their keys and turns a pressed key into a notification for the receiver.
 * Bindings enter through AddBinding, which LoadBindings also uses, so its checks keep each key
 * with one command. Lookups by key scan the lists with KeyCode::Matches, while lookups by command
 * intern the name and search the map.
 */
#include "OVFramework/System/GlobalHotKeyManager.h"

#include "OVFramework/Notification/NotificationDistributor.h"
#include "OVFramework/System/KeyCodeText.h"

namespace OV {

RCPtr<LGlobalHotKeyManager> LGlobalHotKeyManager::Create(const RCPtr<LNotificationReceiver>& receiver) {
    return RCPtr<LGlobalHotKeyManager>(new LGlobalHotKeyManager(receiver));
}

// Adds to what is already bound: without RemoveAll first, a key bound earlier keeps its command
// and the table's entry for it is dropped.
OVRESULT LGlobalHotKeyManager::LoadBindings(const RCPtr<LStringTable>& table, const WString& prefix) {
    if (!table)
        return E_INVALIDARG;
    const WString start = prefix + u".";
    Array<LStringTable::Entry> entries;
    table->GetAllStrings(entries);
    entries.Walk([&](uint32_t, const LStringTable::Entry& entry) {
        const std::u16string_view id = entry.first.GetView();
        if (id.starts_with(start.GetView())) {
            // With the prefix "Keys", the identifier "Keys.Edit.Copy" gives the command "Copy";
            // the part in the middle is ignored.
            const WString command = entry.first.Mid(static_cast<int32_t>(id.rfind(u'.') + 1));
            AddBinding(ParseKeyCode(entry.second), command.GetBuffer());
        }
        return true;
    });
    return S_OK;
}

OVRESULT LGlobalHotKeyManager::AddBinding(const KeyCode& code, const char16_t* command) {
    if (code.IsEmpty() || FindIDForKey(code))
        return E_INVALIDARG;
    const NotificationID id = InternNotificationID(command);
    if (!id)
        return E_INVALIDARG;
    // The list is created only after all checks have passed, so no command is ever stored with an
    // empty list. HasCommand relies on this.
    m_bindings[id].Add(code);
    return S_OK;
}

void LGlobalHotKeyManager::RemoveAll() {
    m_bindings.clear();
}

WString LGlobalHotKeyManager::FindCommandForKey(const KeyCode& code) const {
    return GetNotificationName(FindIDForKey(code));
}

// The key is looked up before the receiver is checked, so an unbound key gives S_FALSE even when
// there is no receiver.
OVRESULT LGlobalHotKeyManager::PostCommandForKey(const KeyCode& code) const {
    const NotificationID id = FindIDForKey(code);
    if (!id)
        return S_FALSE;
    if (!m_receiver)
        return E_FAIL;
    RCPtr<LNotification> notification;
    m_receiver->Receive(nullptr, LNotification::Create(notification, id));
    return S_OK;
}

Array<KeyCode> LGlobalHotKeyManager::GetKeyCodes(const char16_t* command) const {
    const Array<KeyCode>* codes = FindKeyCodes(command);
    return codes ? *codes : Array<KeyCode>();
}

bool LGlobalHotKeyManager::HasCommand(const char16_t* command) const {
    return FindKeyCodes(command) != nullptr;
}

KeyCode LGlobalHotKeyManager::GetFirstKeyCode(const char16_t* command) const {
    KeyCode code;
    LookUpFirstKeyCode(command, code);
    return code;
}

bool LGlobalHotKeyManager::LookUpFirstKeyCode(const char16_t* command, KeyCode& out) const {
    const Array<KeyCode>* codes = FindKeyCodes(command);
    if (!codes || codes->GetCount() == 0)
        return false;
    out = *codes->GetItem(0);
    return true;
}

// Matches ignores Ctrl and Shift between two characters, so this also makes AddBinding refuse a
// character that differs from a bound one only in those bits.
NotificationID LGlobalHotKeyManager::FindIDForKey(const KeyCode& code) const {
    for (const auto& [id, codes] : m_bindings) {
        for (uint32_t index = codes.GetCount(); index-- > 0;) {
            if (codes.GetItem(index)->Matches(code))
                return id;
        }
    }
    return nullptr;
}

// The pointer leads into the map and is valid only until the command's entry is removed, so the
// public methods hand out copies.
const Array<KeyCode>* LGlobalHotKeyManager::FindKeyCodes(const char16_t* command) const {
    const auto found = m_bindings.find(InternNotificationID(command));
    return found == m_bindings.end() ? nullptr : &found->second;
}

} // namespace OV
