#pragma once

#include "OVFramework/Utilities/Storage/IArray.h"

#include <cstring>
#include <type_traits>

namespace OV {

// An array that keeps its items as plain bytes, moved with memmove: insertion and removal are one move.
template <class T>
class RawArray : public IArray<T> {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    int32_t InsertItems(uint32_t index, uint32_t count) override {
        const uint32_t old = this->GetCount();
        if (count == 0)
            return static_cast<int32_t>(old);
        if (index > old || uint64_t{old} + count > this->GetMaxCount())
            return E_INVALIDARG;
        if (index == old)
            return this->SetCount(old + count);
        const int32_t result = ChangeCount(old + count);
        if (result < 0)
            return result;
        T* items = this->GetData();
        std::memmove(items + index + count, items + index, (old - index) * sizeof(T));
        if (ClearsNewItems())
            std::memset(static_cast<void*>(items + index), 0, count * sizeof(T));
        return static_cast<int32_t>(old + count);
    }

    int32_t RemoveItems(uint32_t index, uint32_t count) override {
        const uint32_t old = this->GetCount();
        if (count == 0)
            return static_cast<int32_t>(old);
        if (uint64_t{index} + count > old)
            return E_INVALIDARG;
        T* items = this->GetData();
        std::memmove(items + index, items + index + count, (old - index - count) * sizeof(T));
        return ChangeCount(old - count);
    }

protected:
    // Sets the count without touching the items.
    virtual int32_t ChangeCount(uint32_t count) = 0;
    // Whether items that insertion opens up are set to zero bytes.
    virtual bool ClearsNewItems() const = 0;
};

} // namespace OV
