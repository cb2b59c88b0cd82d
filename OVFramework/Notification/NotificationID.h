#pragma once

#include "OVFramework/Utilities/Storage/StringArrayT.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// A notification identifier points at the characters of one entry of the process-wide table of interned
// names. Two identifiers are the same notification exactly when the pointers are equal; null means none.
// Entries are never changed or removed, so an identifier stays valid for the whole run.
using NotificationID = const char16_t*;

// The identifier of a name (an identifier interns to itself); null for a null or empty name. Any thread.
NotificationID InternNotificationID(const char16_t* name);

// The table's text of an identifier, sharing the entry's buffer; empty for a pointer that is not in the
// table.
WString GetNotificationName(NotificationID id);

// The interned names in the order they were first interned. Use only under the identifier lock
// (NotificationLocks.h).
StringArrayT<char16_t, char>& GetNotificationIDTable();

} // namespace OV
