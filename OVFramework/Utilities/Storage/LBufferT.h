#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/BufferT.h"

namespace OV {

// A shared byte buffer: the text of strings and the pixels of bitmaps.
class LIBuffer : public virtual IBuffer, public virtual LRefCountedObject {
public:
    // A new buffer of size zero bytes holding this buffer's bytes from offset, as many as fit.
    virtual RCPtr<LIBuffer> CopyRange(uint32_t size, uint32_t offset) const = 0;
};

template <uint32_t GrowBytes, uint32_t KeepBytes, uint32_t Align, class Pointer, AllocatorGetter Alloc>
class LBufferT : public BufferT<GrowBytes, KeepBytes, Align, Pointer, Alloc>, public LIBuffer {
    using Buffer = BufferT<GrowBytes, KeepBytes, Align, Pointer, Alloc>;

public:
    static RCPtr<LIBuffer> Create(uint32_t length, uint32_t reserve, bool zeroFill) {
        return RCPtr<LIBuffer>(new LBufferT(length, reserve, zeroFill));
    }

    // The copy is sized by the length alone, whatever this buffer's capacity is.
    ConstRCPtr<LRefCountedObject> CreateCopy() const override {
        RCPtr<LIBuffer> copy = Create(this->GetLength(), 0, true);
        CopyBytes(copy, this->GetLength(), 0);
        return copy;
    }

    RCPtr<LIBuffer> CopyRange(uint32_t size, uint32_t offset) const override {
        RCPtr<LIBuffer> copy = Create(size, 0, true);
        if (offset < this->GetLength())
            CopyBytes(copy, std::min(size, this->GetLength() - offset), offset);
        return copy;
    }

private:
    LBufferT(uint32_t length, uint32_t reserve, bool zeroFill) : Buffer(length, reserve, zeroFill) {}

    void CopyBytes(const RCPtr<LIBuffer>& target, uint32_t size, uint32_t offset) const {
        if (size != 0)
            std::memcpy(target->GetData(), static_cast<const char*>(this->GetData()) + offset, size);
    }
};

} // namespace OV
