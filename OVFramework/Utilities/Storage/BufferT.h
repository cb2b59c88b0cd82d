#pragma once

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Utilities/Storage/Allocator.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace OV {

// A growable run of bytes. Lengths and offsets are in bytes.
class IBuffer {
public:
    virtual uint32_t GetLength() const = 0;
    // Sets the length without keeping the contents.
    virtual uint32_t Allocate(uint32_t length) = 0;
    // Sets the length, keeping the first min(old, new) bytes.
    virtual uint32_t SetLength(uint32_t length) = 0;
    // A negative count means up to the end; E_INVALIDARG when the range leaves the length.
    virtual OVRESULT Fill8(uint8_t value, uint32_t offset, int32_t count) = 0;
    // As Fill8 with 16-bit units from a byte offset.
    virtual OVRESULT Fill16(uint16_t value, uint32_t offset, int32_t count) = 0;
    virtual uint32_t GetAllocatedSize() const = 0;
    // Null while nothing is allocated.
    virtual void* GetData() const = 0;

protected:
    ~IBuffer() = default;
};

// The bytes of count items of type Item; an array never holds more than 2^31 - 1 items.
template <class Item>
uint32_t ItemBytes(uint32_t count) {
    const uint64_t bytes = uint64_t{count} * sizeof(Item);
    if (count > 0x7FFFFFFF || bytes > std::numeric_limits<uint32_t>::max())
        RaiseBadAllocation();
    return static_cast<uint32_t>(bytes);
}

// A byte buffer whose capacity follows its length in steps of GrowBytes. A shrinking buffer keeps its
// block while the spare room stays within max(KeepBytes, GrowBytes - 1), so that small changes of the
// length do not reallocate. A failed allocation leaves the buffer as it was and raises "bad allocation".
template <uint32_t GrowBytes, uint32_t KeepBytes, uint32_t Align, class Pointer, AllocatorGetter Alloc>
class BufferT : public virtual IBuffer {
    static_assert(GrowBytes > 0);
    static_assert(std::is_pointer_v<Pointer>);

public:
    static constexpr uint32_t kKeepThreshold = std::max(KeepBytes, GrowBytes - 1);

    BufferT() = default;
    BufferT(uint32_t length, uint32_t reserve, bool zeroFill) {
        if (reserve > length) {
            m_block = Take(Alloc()->Allocate(reserve));
            m_capacity = reserve;
        }
        try {
            SetLength(length);
        } catch (...) {
            // The destructor does not run for a constructor that raises.
            Alloc()->Free(m_block);
            throw;
        }
        if (zeroFill && m_length != 0)
            std::memset(m_block, 0, m_length);
    }
    BufferT(const BufferT&) = delete;
    BufferT& operator=(const BufferT&) = delete;
    virtual ~BufferT() {
        Alloc()->Free(m_block);
        m_block = nullptr;
        m_length = 0;
        m_capacity = 0;
    }

    uint32_t GetLength() const override { return m_length; }

    uint32_t Allocate(uint32_t length) override {
        if (length == 0) {
            Release();
            return 0;
        }
        const uint32_t capacity = RoundUp(length);
        if (capacity != m_capacity) {
            // The new block is taken first so that a failure leaves the old one in place.
            void* block = Take(Alloc()->Allocate(capacity));
            Alloc()->Free(m_block);
            m_block = block;
            m_capacity = capacity;
        }
        m_length = length;
        return length;
    }

    uint32_t SetLength(uint32_t length) override {
        if (m_capacity == 0)
            return Allocate(length);
        if (length > m_capacity || m_capacity - length > kKeepThreshold) {
            const uint32_t capacity = RoundUp(length);
            void* block = Alloc()->Reallocate(m_block, capacity);
            if (capacity != 0)
                Take(block);
            m_block = block;
            m_capacity = capacity;
        }
        m_length = length;
        return length;
    }

    OVRESULT Fill8(uint8_t value, uint32_t offset, int32_t count) override {
        const int64_t units = CheckedUnits(offset, count, 1);
        if (units < 0)
            return E_INVALIDARG;
        if (units > 0)
            std::memset(Bytes() + offset, value, static_cast<size_t>(units));
        return S_OK;
    }

    OVRESULT Fill16(uint16_t value, uint32_t offset, int32_t count) override {
        const int64_t units = CheckedUnits(offset, count, 2);
        if (units < 0)
            return E_INVALIDARG;
        for (int64_t unit = 0; unit < units; ++unit)
            std::memcpy(Bytes() + offset + 2 * unit, &value, 2); // offsets need not be aligned
        return S_OK;
    }

    uint32_t GetAllocatedSize() const override { return m_capacity; }
    void* GetData() const override { return m_block; }

private:
    static uint32_t RoundUp(uint32_t length) {
        const uint64_t rounded = (uint64_t{length} + GrowBytes - 1) / GrowBytes * GrowBytes;
        if (rounded > std::numeric_limits<uint32_t>::max())
            RaiseBadAllocation();
        return static_cast<uint32_t>(rounded);
    }

    static void* Take(void* block) {
        if (!block)
            RaiseBadAllocation();
        return block;
    }

    void Release() {
        if (m_capacity == 0)
            return;
        Alloc()->Free(m_block);
        m_block = nullptr;
        m_capacity = 0;
        m_length = 0;
    }

    unsigned char* Bytes() const { return static_cast<unsigned char*>(m_block); }

    // The number of units of unitSize bytes to fill from offset, or -1 when the range leaves the length.
    int64_t CheckedUnits(uint32_t offset, int32_t count, uint32_t unitSize) const {
        if (offset > m_length)
            return -1;
        if (count < 0)
            return (m_length - offset) / unitSize;
        return int64_t{offset} + int64_t{unitSize} * count > m_length ? -1 : count;
    }

    // The data pointer always equals the block, so one field serves both.
    void* m_block = nullptr;
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;
};

} // namespace OV
