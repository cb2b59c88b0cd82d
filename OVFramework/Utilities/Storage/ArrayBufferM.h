#pragma once

#include "OVFramework/Utilities/Storage/ArrayBuffer.h"

namespace OV {

// An ArrayBuffer that keeps up to M items inside the object and only larger counts in the heap.
template <class T, uint32_t M, uint32_t Grow, uint32_t Keep, uint32_t ItemStep = 1, uint32_t Align = 8,
          AllocatorGetter Alloc = &GetSystemAllocator>
class ArrayBufferM : public ArrayBuffer<T, Grow, Keep, ItemStep, Align, Alloc> {
    using Base = ArrayBuffer<T, Grow, Keep, ItemStep, Align, Alloc>;

public:
    // The inline count while the items live inline, otherwise the buffer's.
    uint32_t GetCount() const override { return m_inlineCount != 0 ? m_inlineCount : Base::GetCount(); }

    // Moves the items between the inline room and the buffer when the count crosses M.
    int32_t Resize(uint32_t count) override {
        const uint32_t old = GetCount();
        if (old > M && count > M) {
            this->m_buffer.SetLength(Base::Bytes(count));
        } else if (old > M) {
            std::memcpy(m_inline, this->m_buffer.GetData(), count * sizeof(T));
            m_inlineCount = count;
            this->m_buffer.Allocate(0);
        } else if (count > M) {
            this->m_buffer.Allocate(Base::Bytes(count));
            std::memcpy(this->m_buffer.GetData(), m_inline, old * sizeof(T));
            m_inlineCount = 0;
        } else {
            m_inlineCount = count;
        }
        return static_cast<int32_t>(count);
    }

protected:
    T* ItemStorage() const override {
        return GetCount() <= M ? const_cast<T*>(m_inline) : Base::ItemStorage();
    }

private:
    uint32_t m_inlineCount = 0;
    T m_inline[M]{};
};

} // namespace OV
