#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/Result.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace OV {

// Pixels in rows; the stride is in bytes.
template <class T>
class IPixelBuffer {
public:
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t GetStride() const = 0;
    // Null outside the pixels.
    const T* GetPixelAddress(int32_t x, int32_t y) const {
        return const_cast<IPixelBuffer*>(this)->GetPixelAddress(x, y);
    }
    virtual T* GetPixelAddress(int32_t x, int32_t y) = 0;

protected:
    ~IPixelBuffer() = default;
};

// An 8-bit pixel buffer of its own: glyph images and the atlases they are packed into.
template <class T>
class LPixelBuffer : public LRefCountedObject, public IPixelBuffer<T> {
    static_assert(sizeof(T) == 1, "pixel buffers hold bytes");

public:
    // With source pixels: height rows of |stride| bytes are copied from them; a negative stride (rows stored
    // bottom up, as a glyph rasterizer may hand them over) is turned so that row 0 is the top row. Without:
    // zeroed rows, a stride of 0 becoming the width rounded up to a multiple of 16.
    static RCPtr<LPixelBuffer> Create(int32_t width, int32_t height, int32_t stride, const T* source) {
        return RCPtr<LPixelBuffer>(new LPixelBuffer(width, height, stride, source));
    }

    int32_t GetWidth() const override { return m_width; }
    int32_t GetHeight() const override { return m_height; }
    int32_t GetStride() const override { return m_stride; }
    using IPixelBuffer<T>::GetPixelAddress;
    T* GetPixelAddress(int32_t x, int32_t y) override {
        const int64_t offset = int64_t{x} + int64_t{y} * m_stride;
        if (offset < 0 || offset + 1 > static_cast<int64_t>(m_bytes.size()))
            return nullptr;
        return &m_bytes[static_cast<size_t>(offset)];
    }

    // Makes the buffer rows high; new rows are zero. 0, or E_FAIL when the memory cannot be had.
    OVRESULT SetHeight(int32_t rows) {
        try {
            m_bytes.resize(static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(m_stride));
        } catch (const std::bad_alloc&) {
            if (rows != 0)
                return E_FAIL;
        }
        m_height = rows;
        return S_OK;
    }

private:
    LPixelBuffer(int32_t width, int32_t height, int32_t stride, const T* source)
        : m_width(width), m_height(height), m_stride(source        ? std::abs(stride)
                                                     : stride == 0 ? (width + 15) & ~15
                                                                   : stride) {
        const size_t rows = static_cast<size_t>(std::max(height, 0));
        m_bytes.resize(rows * static_cast<size_t>(std::max(m_stride, 0)));
        if (!source || m_stride == 0)
            return;
        for (size_t row = 0; row < rows; ++row) {
            const size_t from = stride < 0 ? rows - 1 - row : row;
            std::memcpy(&m_bytes[row * m_stride], source + from * m_stride, static_cast<size_t>(m_stride));
        }
    }

    int32_t m_width;
    int32_t m_height;
    int32_t m_stride;
    std::vector<T> m_bytes;
};

} // namespace OV
