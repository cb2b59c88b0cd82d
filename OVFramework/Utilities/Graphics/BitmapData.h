#pragma once

#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "OVFramework/Utilities/Graphics/PixelBuffer.h"

#include <cstdint>

namespace OV {

// The pixels of a bitmap's rectangle as 32-bit straight ARGB words, locked for the object's life. The part
// of the rectangle outside the image is left out.
class LBitmapData : public LRefCountedObject, public IPixelBuffer<int32_t> {
public:
    enum LockMode : uint32_t { kRead = 1, kWrite = 2, kReadWrite = 3 };

    // A pixel buffer of its own is not supported: passing one raises a domain error.
    LBitmapData(const RCPtr<LBitmap>& bitmap, uint32_t lockMode,
                const RCPtr<LPixelBuffer<unsigned char>>& pixelBuffer = nullptr);
    ~LBitmapData() override;

    int32_t GetWidth() const override { return m_area.width; }
    int32_t GetHeight() const override { return m_area.height; }
    int32_t GetStride() const override { return m_stride; }
    using IPixelBuffer<int32_t>::GetPixelAddress;
    int32_t* GetPixelAddress(int32_t x, int32_t y) override;

private:
    RCPtr<LBitmap> m_bitmap;
    uint32_t m_lockMode;
    Platform::Graphics::Rect m_area;
    int32_t m_stride = 0;
    int32_t* m_first = nullptr;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LBitmapData);
