#include "OVFramework/Notification/NotificationID.h"

#include "OVFramework/Notification/NotificationLocks.h"
#include "OVFramework/ObjectBase/MutexLock.h"

#include <string_view>
#include <unordered_map>

namespace OV {

namespace {

// The table's entries by address and by text: identifiers are interned at every subscription and
// notification. Entries are only ever added, so the index catches up with the ones added since.
struct IDIndex {
    std::unordered_map<NotificationID, uint32_t> byAddress;
    std::unordered_map<std::u16string_view, NotificationID> byText;
    uint32_t indexed = 0;
};

IDIndex& CaughtUpIndex(const StringArrayT<char16_t, char>& table) {
    static auto* index = new IDIndex();
    for (; index->indexed < table.GetCount(); ++index->indexed) {
        const WString& entry = *table.GetItem(index->indexed);
        index->byAddress.emplace(entry.GetBuffer(), index->indexed);
        index->byText.emplace(entry.GetView(), entry.GetBuffer());
    }
    return *index;
}

} // namespace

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
    const IDIndex& index = CaughtUpIndex(table);
    // Most callers pass an identifier they hold already: found by its address, without reading text.
    if (index.byAddress.contains(name))
        return name;
    if (const auto found = index.byText.find(name); found != index.byText.end())
        return found->second;
    const int32_t added = table.Add(WString(name));
    CaughtUpIndex(table);
    return table.GetItem(static_cast<uint32_t>(added))->GetBuffer();
}

WString GetNotificationName(NotificationID id) {
    if (!id)
        return WString();
    MutexLock guard(&GetNotificationIDLock());
    const StringArrayT<char16_t, char>& table = GetNotificationIDTable();
    const IDIndex& index = CaughtUpIndex(table);
    const auto found = index.byAddress.find(id);
    return found == index.byAddress.end() ? WString() : *table.GetItem(found->second);
}

} // namespace OV
