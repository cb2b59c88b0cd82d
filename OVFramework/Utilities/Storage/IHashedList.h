#pragma once

#include <cstdint>

namespace OV {

// A table of values of type V found by their keys of type K.
template <class V, class K>
class IHashedList {
public:
    virtual int32_t GetCount() const = 0;
    virtual void RemoveAll() = 0;
    // True when the key was new; for a known key the value replaces the stored one.
    virtual bool Add(const V& value) = 0;
    // The stored value, or defaultValue itself (not a copy) when the key is absent.
    virtual const V& Find(const K& key, const V& defaultValue) const = 0;
    virtual bool Remove(const K& key) = 0;
    virtual ~IHashedList() = default;
};

} // namespace OV
