#pragma once

#include "OVFramework/Utilities/Storage/BufferT.h"
#include "OVFramework/Utilities/Storage/RawArray.h"

namespace OV {

// An array of plain values in a byte buffer that grows by Grow items and keeps up to
// max(Keep items, Grow items - 1 byte) spare when it shrinks. New items are zero bytes.
template <class T, uint32_t Grow, uint32_t Keep, uint32_t ItemStep = 1, uint32_t Align = 8,
          AllocatorGetter Alloc = &GetSystemAllocator>
class ArrayBuffer : public RawArray<T> {
public:
    uint32_t GetCount() const override { return m_buffer.GetLength() / sizeof(T); }

    int32_t SetCount(uint32_t count) override {
        const uint32_t old = this->GetCount();
        const int32_t result = Resize(count);
        if (result >= 0 && count > old)
            std::memset(static_cast<void*>(this->GetData() + old), 0, (count - old) * sizeof(T));
        return result;
    }

    // Sets the count, keeping the items that remain; new items are not cleared.
    virtual int32_t Resize(uint32_t count) {
        return static_cast<int32_t>(m_buffer.SetLength(Bytes(count)) / sizeof(T));
    }

protected:
    T* ItemStorage() const override { return static_cast<T*>(m_buffer.GetData()); }
    int32_t ChangeCount(uint32_t count) override { return Resize(count); }
    bool ClearsNewItems() const override { return true; }

    // The bytes of count items; more than the largest count cannot be had.
    static uint32_t Bytes(uint32_t count) { return ItemBytes<T>(count); }

    BufferT<Grow * sizeof(T), Keep * sizeof(T), Align, T*, Alloc> m_buffer;
};

} // namespace OV
