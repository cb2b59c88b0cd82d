#pragma once

#include "OVFramework/Utilities/Storage/Array.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// An array of strings with lookups by text and by character buffer.
template <class C, class O>
class StringArrayT : public Array<StringT<C, O>> {
public:
    using String = StringT<C, O>;

    // The first item equal to text, or -1. Without case, ASCII letters match in either case.
    int32_t Find(const String& text, bool caseSensitive) const {
        for (uint32_t index = 0; index < this->GetCount(); ++index) {
            const String& item = *this->GetItem(index);
            const bool same = item.GetBuffer() == text.GetBuffer();
            if (same || (caseSensitive ? item == text : item.CompareWithoutCase(text) == 0))
                return static_cast<int32_t>(index);
        }
        return -1;
    }

    // The last item whose character buffer is exactly characters, or -1.
    int32_t FindByPointer(const C* characters) const {
        for (uint32_t index = this->GetCount(); index-- > 0;) {
            if (this->GetItem(index)->GetBuffer() == characters)
                return static_cast<int32_t>(index);
        }
        return -1;
    }
};

template <class C, class O>
StringArrayT<C, O> StringT<C, O>::Split(const StringT& separators, int32_t /*maxCount*/) const {
    StringArrayT<C, O> pieces;
    const View text = GetView();
    const View set = separators.GetView();
    if (text.find_first_of(set) == View::npos) {
        pieces.Add(*this);
        return pieces;
    }
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find_first_of(set, start), text.size());
        pieces.Add(Mid(static_cast<int32_t>(start), static_cast<int32_t>(end - start)));
        start = end + 1;
    }
    return pieces;
}

} // namespace OV
