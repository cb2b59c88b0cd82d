#pragma once

#include "OVFramework/Notification/NotificationReceiver.h"
#include "OVFramework/System/KeyCode.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"

#include <map>

namespace OV {

// One set of keyboard shortcuts: each command, a notification name, has the keys bound to it, and a bound
// key pressed sends the command to the receiver. No key belongs to two commands. UI thread only.
class LGlobalHotKeyManager : public virtual LRefCountedObject {
public:
    static RCPtr<LGlobalHotKeyManager> Create(const RCPtr<LNotificationReceiver>& receiver);

    // Binds every entry of the table whose identifier is the prefix, ".", and more: the command is the
    // identifier after its last ".", the key is the entry's text. Entries go in ascending identifier
    // order, so of two entries for one key the smaller identifier keeps it; entries whose key cannot be
    // bound are skipped. E_INVALIDARG without a table, else 0.
    OVRESULT LoadBindings(const RCPtr<LStringTable>& table, const WString& prefix);

    // 0 bound; E_INVALIDARG for the empty code, for a key that already belongs to a command and for an
    // empty command.
    OVRESULT AddBinding(const KeyCode& code, const char16_t* command);

    // Removes every binding.
    void RemoveAll();
    bool IsEmpty() const { return m_bindings.empty(); }

    // The command whose keys match the code, or the empty string.
    WString FindCommandForKey(const KeyCode& code) const;

    // Hands a notification named by the key's command, without data, to the receiver's Receive with no
    // sender. 1 and nothing sent when no command is bound to the key; E_FAIL and nothing sent without a
    // receiver; else 0.
    OVRESULT PostCommandForKey(const KeyCode& code) const;

    // A copy of the keys bound to the command, in the order they were bound.
    Array<KeyCode> GetKeyCodes(const char16_t* command) const;
    bool HasCommand(const char16_t* command) const;
    bool HasKeyCodes(const char16_t* command) const { return HasCommand(command); }
    // The first key bound to the command, or the empty code.
    KeyCode GetFirstKeyCode(const char16_t* command) const;
    // Whether the command has a key; out receives the first one.
    bool LookUpFirstKeyCode(const char16_t* command, KeyCode& out) const;

    const RCPtr<LNotificationReceiver>& GetReceiver() const { return m_receiver; }

private:
    explicit LGlobalHotKeyManager(const RCPtr<LNotificationReceiver>& receiver) : m_receiver(receiver) {}

    // The command bound to a matching key, or null.
    NotificationID FindIDForKey(const KeyCode& code) const;
    const Array<KeyCode>* FindKeyCodes(const char16_t* command) const;

    std::map<NotificationID, Array<KeyCode>> m_bindings;
    RCPtr<LNotificationReceiver> m_receiver;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LGlobalHotKeyManager);
