#pragma once

#include "OVFramework/Utilities/Storage/IArray.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace OV {

// An array of values over a standard vector; copying it copies its items. New items are default items.
template <class T>
class Array : public IArray<T> {
public:
    uint32_t GetCount() const override { return static_cast<uint32_t>(m_items.size()); }

    int32_t SetCount(uint32_t count) override {
        m_items.resize(count);
        return Count();
    }

    int32_t InsertItems(uint32_t index, uint32_t count) override {
        if (index > GetCount())
            return E_INVALIDARG;
        m_items.insert(m_items.begin() + index, count, T{});
        return Count();
    }

    int32_t RemoveItems(uint32_t index, uint32_t count) override {
        if (index >= GetCount() || uint64_t{index} + count > GetCount())
            return E_INVALIDARG;
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
        return Count();
    }

    // Answers the index, not the count.
    int32_t InsertItem(uint32_t index, const T& item) override {
        if (index > GetCount())
            return E_INVALIDARG;
        m_items.insert(m_items.begin() + index, item);
        return static_cast<int32_t>(index);
    }

    // A bad index raises from GetItem before anything changes.
    int32_t RemoveItem(uint32_t index, T& out) override {
        out = *this->GetItem(index);
        return RemoveItems(index, 1);
    }

    // Copies source over the existing items from start on, never beyond the count; answers how many.
    uint32_t SetItems(const T* source, uint32_t start,
                      uint32_t count) requires std::is_same_v<T, signed char> {
        if (start >= GetCount())
            return 0;
        const uint32_t copied = static_cast<uint32_t>(std::min<uint64_t>(count, GetCount() - start));
        std::copy_n(source, copied, m_items.begin() + start);
        return copied;
    }

protected:
    T* ItemStorage() const override { return m_items.empty() ? nullptr : const_cast<T*>(m_items.data()); }
    T* ItemAt(uint32_t index) const override {
        if (index >= GetCount())
            throw std::out_of_range("invalid vector<T> subscript");
        return ItemStorage() + index;
    }

private:
    int32_t Count() const { return static_cast<int32_t>(GetCount()); }

    std::vector<T> m_items;
};

} // namespace OV
