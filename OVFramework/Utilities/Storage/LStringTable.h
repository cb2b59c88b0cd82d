#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "OVFramework/Utilities/Storage/Pair.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <map>
#include <vector>

namespace OV {

// The texts of one string table in the current language, keyed by string identifier. Keys match exactly,
// unit by unit: no case folding, no normalisation. Tables are filled before the first lookup and only read
// afterwards.
class LStringTable : public virtual LRefCountedObject {
public:
    using Entry = Pair<WString, WString>;

    // A table of the (identifier, text) pairs; of two pairs with one identifier the later one stays.
    static RCPtr<LStringTable> Create(const std::vector<Entry>& entries = {});

    // On a hit out receives the table's text (a locked out gets the characters copied into its buffer);
    // on a miss out keeps what it held. A null key is a missing key.
    bool GetString(const char16_t* key, WString& out) const;
    bool HasString(const char16_t* key) const;
    // 0 when the key is new, 1 when its text was replaced; E_INVALIDARG for an empty key, storing nothing.
    OVRESULT SetString(const WString& key, const WString& text);
    // Clears out and fills it with every entry whose key begins with prefix (keys kept whole), in key order.
    OVRESULT GetStringsWithPrefix(const WString& prefix, Array<Entry>& out) const;
    // Replaces out's items by every (identifier, text) pair, in ascending identifier order; answers 0.
    OVRESULT GetAllStrings(Array<Entry>& out) const;

private:
    LStringTable() = default;

    const WString* Find(const char16_t* key) const;

    std::map<WString, WString> m_strings;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LStringTable);
