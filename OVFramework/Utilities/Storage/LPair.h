#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// A shared key/value pair. The key never changes while a list holds the pair; the value may.
// Counted pointers among key and value are released with the pair; a raw pointer value is not owned.
template <class K, class V, WString (*KeyToString)(const K&)>
class LPair : public virtual LRefCountedObject {
public:
    using Key = K;
    using Value = V;

    static RCPtr<LPair> Create(const K& key, const V& value) { return RCPtr<LPair>(new LPair(key, value)); }

    WString ToString() const override { return KeyToString(key); }

    const K key;
    V value;

private:
    LPair(const K& key, const V& value) : key(key), value(value) {}
};

} // namespace OV
