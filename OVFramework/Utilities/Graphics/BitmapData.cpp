/*
 * Gives direct access to the 32-bit pixels of a bitmap's rectangle, clipped to its image. The
 * constructor finds the clipped area's first pixel and GetPixelAddress offsets from it; while that
 * pointer is null, every lookup yields null and the destructor does nothing.
 */
#include "OVFramework/Utilities/Graphics/BitmapData.h"

namespace OV {

LBitmapData::LBitmapData(const RCPtr<LBitmap>& bitmap, uint32_t lockMode,
                         const RCPtr<LPixelBuffer<unsigned char>>& pixelBuffer)
    : m_bitmap(bitmap), m_lockMode(lockMode) {
    if (pixelBuffer)
        Raise(ErrorKind::Domain, {}, {"OV::LBitmapData::LBitmapData", "Utilities\\Graphics\\Bitmap", 477});
    Platform::Graphics::Image* image = bitmap ? bitmap->GetWritableImage() : nullptr;
    if (!image)
        return;
    m_area = bitmap->GetImageRect().Intersection(image->GetBounds());
    // Spans a whole image row in bytes, even when the area is narrower.
    m_stride = image->GetWidth() * 4;
    uint32_t* pixels =
        (lockMode & kWrite) ? image->WritablePixels() : const_cast<uint32_t*>(image->GetPixels());
    if (!m_area.IsEmpty())
        m_first =
            reinterpret_cast<int32_t*>(pixels + static_cast<size_t>(m_area.y) * image->GetWidth() + m_area.x);
}

LBitmapData::~LBitmapData() {
    // Written pixels count as a change once more when the lock ends, so drawing picks them up.
    if ((m_lockMode & kWrite) && m_first)
        m_bitmap->GetWritableImage()->WritablePixels();
}

int32_t* LBitmapData::GetPixelAddress(int32_t x, int32_t y) {
    if (!m_first || x < 0 || y < 0 || x >= m_area.width || y >= m_area.height)
        return nullptr;
    // The stride counts bytes but x counts words: in an image 10 pixels wide, (3, 2) lies 2 * 40 +
    // 3 * 4 = 92 bytes past the first pixel.
    return reinterpret_cast<int32_t*>(reinterpret_cast<unsigned char*>(m_first) +
                                      static_cast<ptrdiff_t>(y) * m_stride) +
           x;
}

} // namespace OV
