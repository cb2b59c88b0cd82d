#pragma once

#include "OVFramework/Utilities/Storage/HashedList.h"
#include "OVFramework/Utilities/Storage/KeyFunctions.h"

#include <cstdint>

namespace OV {

// Keys of the maps from shared objects: an object is known by the address of its LRefCountedObject
// part, whole (never cut to 32 bits, so that two objects cannot meet under one key).
struct RCPtrHalfMapHelper {
    template <class T>
    static uintptr_t GetIdentity(const ConstRCPtr<T>& object) {
        return reinterpret_cast<uintptr_t>(static_cast<const LRefCountedObject*>(object.Get()));
    }

    template <class Pair, auto GetFirst>
    static uintptr_t GetKey(const RCPtr<Pair>& item) {
        return GetIdentity(GetFirst(item));
    }

    template <int NBits>
    static uint32_t GetHandleBits(const uintptr_t& key) {
        return GetBits<NBits, 4>(key);
    }
};

// The counted pointer to the key object of an item; an empty item stands for an empty key.
template <class Pair>
const typename Pair::Key& GetFirstRCPtr(const RCPtr<Pair>& item) {
    static const typename Pair::Key none{};
    return item ? item->key : none;
}

// A hashed list of counted pairs whose first part is a shared object, found by that object's identity.
template <class Pair, auto GetFirst, int NBits>
class RCPtrHalfMap : public HashedList<RCPtr<Pair>, uintptr_t, &RCPtrHalfMapHelper::GetKey<Pair, GetFirst>,
                                       NBits, &RCPtrHalfMapHelper::GetHandleBits<NBits>> {
public:
    // The stored pair of the object, or the null pair pointer.
    virtual const RCPtr<Pair>& FindPair(const ConstRCPtr<LRefCountedObject>& keyObject) const {
        return this->Find(RCPtrHalfMapHelper::GetIdentity(keyObject), RCPtr<Pair>::Null());
    }

    virtual bool RemoveKey(const ConstRCPtr<LRefCountedObject>& keyObject) {
        return this->Remove(RCPtrHalfMapHelper::GetIdentity(keyObject));
    }
};

} // namespace OV
