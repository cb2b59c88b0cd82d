#pragma once

#include "OVFramework/Utilities/Storage/RCPtrHalfMap.h"

namespace OV {

// The pair of a map: the key object, which prints as itself, and its value.
template <class K, class V>
using RCPtrMapPair = LPair<ConstRCPtr<K>, RCPtr<V>, &ToString<K>>;

// A map from shared objects of class K to shared objects of class V. Each stored pair holds a
// reference on its key object, so a key object cannot go (and its address come back) while mapped.
template <class K, class V, int NBits>
class RCPtrMap : public RCPtrHalfMap<RCPtrMapPair<K, V>, &GetFirstRCPtr<RCPtrMapPair<K, V>>, NBits> {
public:
    // The value mapped from key, or the null value pointer. The key is not counted again on the way.
    virtual const RCPtr<V>& GetValue(const ConstRCPtr<K>& key) const {
        const RCPtr<RCPtrMapPair<K, V>>& pair =
            this->Find(RCPtrHalfMapHelper::GetIdentity(key), RCPtr<RCPtrMapPair<K, V>>::Null());
        return pair ? pair->value : RCPtr<V>::Null();
    }

    // True when the key was new; otherwise the new pair replaces the stored one.
    virtual bool SetValue(const ConstRCPtr<K>& key, const RCPtr<V>& value) {
        return this->Add(RCPtrMapPair<K, V>::Create(key, value));
    }
};

} // namespace OV
