/*
 * Keeps the texts in an ordered map, which serves both exact lookups and listings in key order.
 * Both lookups go through Find, which answers a pointer to the stored text, so only a hit in
 * GetString copies anything.
 */
#include "OVFramework/Utilities/Storage/LStringTable.h"

namespace OV {

RCPtr<LStringTable> LStringTable::Create(const std::vector<Entry>& entries) {
    RCPtr<LStringTable> table(new LStringTable);
    for (const Entry& entry : entries)
        table->m_strings.insert_or_assign(entry.first, entry.second);
    return table;
}

bool LStringTable::GetString(const char16_t* key, WString& out) const {
    const WString* text = Find(key);
    if (!text)
        return false;
    out = *text;
    return true;
}

bool LStringTable::HasString(const char16_t* key) const {
    return Find(key) != nullptr;
}

OVRESULT LStringTable::SetString(const WString& key, const WString& text) {
    if (key.IsEmpty())
        return E_INVALIDARG;
    return m_strings.insert_or_assign(key, text).second ? S_OK : S_FALSE;
}

OVRESULT LStringTable::GetStringsWithPrefix(const WString& prefix, Array<Entry>& out) const {
    out.Clear();
    // Keys sharing a prefix are neighbours in the map, so the walk stops at the first that lacks
    // it. With keys a, ba, bc and c, prefix b starts at ba and stops at c.
    for (auto entry = m_strings.lower_bound(prefix);
         entry != m_strings.end() && entry->first.GetView().starts_with(prefix.GetView()); ++entry)
        out.Add({entry->first, entry->second});
    return S_OK;
}

OVRESULT LStringTable::GetAllStrings(Array<Entry>& out) const {
    out.SetCount(0);
    for (const auto& [key, text] : m_strings)
        out.Add({key, text});
    return S_OK;
}

const WString* LStringTable::Find(const char16_t* key) const {
    if (!key)
        return nullptr;
    const auto found = m_strings.find(WString(key));
    return found == m_strings.end() ? nullptr : &found->second;
}

} // namespace OV
