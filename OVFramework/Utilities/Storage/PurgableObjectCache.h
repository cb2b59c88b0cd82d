#pragma once

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/Utilities/Storage/HashedList.h"
#include "OVFramework/Utilities/Storage/PurgableCacheEntry.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace OV {

// Keeps the objects a renderer builds from its drawing sources in a fixed number of entries. A lookup
// hands out the source's slot; an empty slot asks the caller to build the object and store it there.
// A new source on a full cache takes the first empty entry, else the least recently used one. The
// clock counts lookups; ages and the purge test use wrapping differences of it.
template <class T, class Source, class Key, Key (*GetKey)(const Source&), int NBits,
          uint32_t (*HashBits)(const Key&)>
class PurgableObjectCache {
public:
    using Entry = PurgableCacheEntry<T, Key>;

    // A cache without entries would have nowhere to put a source: it is refused.
    explicit PurgableObjectCache(int32_t capacity)
        : m_capacity(CheckedCapacity(capacity)), m_entries(std::make_unique<Entry[]>(capacity)) {}
    PurgableObjectCache(const PurgableObjectCache&) = delete;
    PurgableObjectCache& operator=(const PurgableObjectCache&) = delete;
    virtual ~PurgableObjectCache() = default;

    // The object slot of the entry that now serves the source, valid until the next lookup. With reset,
    // a known source's object is released first.
    ConstRCPtr<T>& Lookup(const Source& source, bool reset) {
        const Key key = GetKey(source);
        Entry* const none = nullptr;
        Entry* entry = m_index.Find(key, none);
        if (entry) {
            if (reset)
                entry->Clear();
        } else {
            // The first entry never taken, else one taken from another source.
            const bool full = m_index.GetCount() == m_capacity;
            entry = full ? &ChooseVictim() : &m_entries[m_index.GetCount()];
            // The new key is indexed before the old one leaves, so a failed allocation leaves the cache as
            // it was: taken entries stay exactly the indexed ones, and no two sources share an entry.
            const Key oldKey = entry->key;
            entry->key = key;
            try {
                m_index.Add(entry);
            } catch (...) {
                entry->key = oldKey;
                throw;
            }
            if (full)
                m_index.Remove(oldKey);
            entry->Clear();
        }
        if (entry->useCount < std::numeric_limits<uint32_t>::max())
            ++entry->useCount;
        entry->stamp = ++m_clock;
        return entry->object;
    }

    // 0 when the source's entry was emptied (it keeps its key), 1 when the source has no entry.
    int32_t PurgeEntry(const Source& source) {
        Entry* const none = nullptr;
        Entry* entry = m_index.Find(GetKey(source), none);
        if (!entry)
            return 1;
        entry->Clear();
        return 0;
    }

    // Empties every entry last looked up before mark (a wrapping comparison); answers how many.
    int32_t PurgeOlderThan(uint32_t mark) {
        int32_t cleared = 0;
        for (int32_t index = 0; index < m_capacity; ++index) {
            Entry& entry = m_entries[index];
            if (static_cast<int32_t>(entry.stamp - mark) < 0) {
                entry.Clear();
                ++cleared;
            }
        }
        return cleared;
    }

    uint32_t GetClock() const { return m_clock; }
    // The owner keeps the clock of its previous purge pass here.
    uint32_t GetPurgeMark() const { return m_purgeMark; }
    void SetPurgeMark(uint32_t mark) { m_purgeMark = mark; }

protected:
    static Key GetEntryID(Entry* const& entry) { return entry->key; }

    int32_t m_capacity;
    uint32_t m_clock = 0;
    uint32_t m_purgeMark = 0;
    // Declared before the entries so that the entries go first, as the index only points at them.
    HashedList<Entry*, Key, &GetEntryID, NBits, HashBits> m_index;
    std::unique_ptr<Entry[]> m_entries;

private:
    static int32_t CheckedCapacity(int32_t capacity) {
        if (capacity < 1)
            Raise(ErrorKind::InvalidArgument, {"a cache needs at least one entry"},
                  {"OV::PurgableObjectCache::PurgableObjectCache", "utilities\\Storage/PurgableObjectCache",
                   0});
        return capacity;
    }

    // Every entry is taken: the first empty one, else the oldest, the less used among equally old,
    // the lowest index among equals.
    Entry& ChooseVictim() {
        Entry* victim = &m_entries[0];
        uint32_t victimAge = 0;
        uint32_t victimUses = std::numeric_limits<uint32_t>::max();
        for (int32_t index = 0; index < m_capacity; ++index) {
            Entry& entry = m_entries[index];
            if (entry.IsPurged())
                return entry;
            const uint32_t age = m_clock - entry.stamp;
            if (age > victimAge || (age == victimAge && entry.useCount < victimUses)) {
                victim = &entry;
                victimAge = age;
                victimUses = entry.useCount;
            }
        }
        return *victim;
    }
};

} // namespace OV
