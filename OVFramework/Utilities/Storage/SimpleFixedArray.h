#pragma once

#include "OVFramework/Utilities/Storage/RawArray.h"

namespace OV {

// Room for N items inside the object, no heap. Items that a change of the count opens up keep their bytes.
template <class T, uint32_t N>
class SimpleFixedArray : public RawArray<T> {
public:
    uint32_t GetCount() const override { return m_count; }
    uint32_t GetMaxCount() const override { return N; }

    // Cut at N.
    int32_t SetCount(uint32_t count) override {
        m_count = std::min(count, N);
        return static_cast<int32_t>(m_count);
    }

protected:
    T* ItemStorage() const override { return const_cast<T*>(m_items); }
    int32_t ChangeCount(uint32_t count) override { return SetCount(count); }
    bool ClearsNewItems() const override { return false; }

private:
    uint32_t m_count = 0;
    T m_items[N]{};
};

} // namespace OV
