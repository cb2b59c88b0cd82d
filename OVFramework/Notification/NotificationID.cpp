#include "OVFramework/Notification/NotificationID.h"

#include "OVFramework/Notification/NotificationLocks.h"
#include "OVFramework/ObjectBase/MutexLock.h"

namespace OV {

// The table is never destroyed: notifications and identifiers may still be used by
// objects that are released late during the program's exit.
StringArrayT<char16_t, char>& GetNotificationIDTable() {
    static auto* table = new StringArrayT<char16_t, char>();
    return *table;
}

NotificationID InternNotificationID(const char16_t* name) {
    if (!name || name[0] == 0)
        return nullptr;
    MutexLock guard(&GetNotificationIDLock());
    StringArrayT<char16_t, char>& table = GetNotificationIDTable();
    // Most callers pass an identifier they hold already: found by its address, without reading text.
    if (table.FindByPointer(name) >= 0)
        return name;
    const WString text(name);
    int32_t index = table.Find(text, true);
    if (index < 0)
        index = table.Add(text);
    return table.GetItem(static_cast<uint32_t>(index))->GetBuffer();
}

WString GetNotificationName(NotificationID id) {
    if (!id)
        return WString();
    MutexLock guard(&GetNotificationIDLock());
    const StringArrayT<char16_t, char>& table = GetNotificationIDTable();
    const int32_t index = table.FindByPointer(id);
    return index < 0 ? WString() : *table.GetItem(static_cast<uint32_t>(index));
}

} // namespace OV
