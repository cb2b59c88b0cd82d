#pragma once

#include "OVFramework/Utilities/Storage/IHashedList.h"
#include "OVFramework/Utilities/Storage/LPair.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <array>

namespace OV {

// A hash table of 2^NBits buckets that never grows. Each bucket is an exact-fit array of shared
// key/value pairs in the order they were added; searches go from the newest pair back. GetKey takes
// a value's key, HashBits a key's bucket.
template <class V, class K, K (*GetKey)(const V&), int NBits, uint32_t (*HashBits)(const K&)>
class HashedList : public IHashedList<V, K> {
    static WString KeyToString(const K& key) { return ToString(key); }

public:
    using Pair = LPair<K, V, &KeyToString>;

    HashedList() = default;
    HashedList(const HashedList&) = delete;
    HashedList& operator=(const HashedList&) = delete;

    int32_t GetCount() const override { return m_count; }

    void RemoveAll() override {
        for (Bucket& bucket : m_buckets)
            bucket.SetCount(0);
        m_count = 0;
    }

    bool Add(const V& value) override {
        const K key = GetKey(value);
        Bucket& bucket = BucketOf(key);
        const int32_t index = Search(bucket, key);
        if (index >= 0) {
            (*bucket.GetItem(index))->value = value;
            return false;
        }
        bucket.Add(Pair::Create(key, value));
        ++m_count;
        return true;
    }

    const V& Find(const K& key, const V& defaultValue) const override {
        const Bucket& bucket = BucketOf(key);
        const int32_t index = Search(bucket, key);
        return index >= 0 ? (*bucket.GetItem(index))->value : defaultValue;
    }

    bool Remove(const K& key) override {
        Bucket& bucket = BucketOf(key);
        const int32_t index = Search(bucket, key);
        if (index < 0)
            return false;
        // The pair goes only after the list is consistent again, as its values may reach back here.
        RCPtr<Pair> removed;
        bucket.RemoveItem(index, removed);
        --m_count;
        return true;
    }

private:
    using Bucket = RCPtrArray<Pair, 1, 0>;

    // Masked so that a hash that returns too many bits still lands inside the table.
    Bucket& BucketOf(const K& key) { return m_buckets[HashBits(key) & (m_buckets.size() - 1)]; }
    const Bucket& BucketOf(const K& key) const { return m_buckets[HashBits(key) & (m_buckets.size() - 1)]; }

    // The index of the key's pair in its bucket, or -1.
    static int32_t Search(const Bucket& bucket, const K& key) {
        for (uint32_t index = bucket.GetCount(); index-- > 0;) {
            if ((*bucket.GetItem(index))->key == key)
                return static_cast<int32_t>(index);
        }
        return -1;
    }

    int32_t m_count = 0;
    std::array<Bucket, size_t{1} << NBits> m_buckets;
};

} // namespace OV
