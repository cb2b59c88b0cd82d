#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <cstdint>

namespace OV {

// One slot of a purgeable cache: the object built for the source with the given key, and when and how
// often that source was last looked up.
template <class T, class Key>
class PurgableCacheEntry {
public:
    PurgableCacheEntry() = default;
    PurgableCacheEntry(const PurgableCacheEntry&) = default;
    PurgableCacheEntry& operator=(const PurgableCacheEntry&) = default;
    virtual ~PurgableCacheEntry() = default;

    // True when the entry holds no object.
    virtual bool IsPurged() const { return !object; }

    // Empties the slot; the key stays, so the same source finds its entry again.
    void Clear() {
        useCount = 0;
        stamp = 0;
        object = nullptr;
    }

    Key key{};
    ConstRCPtr<T> object;
    // The cache clock at the last lookup; 0 for an entry never taken or cleared.
    uint32_t stamp = 0;
    // Lookups since the entry was last cleared, stopping at the largest value.
    uint32_t useCount = 0;
};

} // namespace OV
