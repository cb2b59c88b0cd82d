/*
 * Turns a FreeType bitmap into a coverage buffer in three steps: the pixel mode gives the bits per
 * pixel, the sizes are checked before a pixel is read, and then 8-bit rows are handed over whole
 * while packed rows are unpacked pixel by pixel.
 */
#include "OVFramework/Renderer/FontRenderer/GlyphCoverage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <cstdlib>

namespace OV {

RCPtr<LPixelBuffer<unsigned char>> CopyGlyphCoverage(const FT_Bitmap_& bitmap) {
    int32_t bits = 0;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        bits = 1;
        break;
    case FT_PIXEL_MODE_GRAY2:
        bits = 2;
        break;
    case FT_PIXEL_MODE_GRAY4:
        bits = 4;
        break;
    case FT_PIXEL_MODE_GRAY:
        bits = 8;
        break;
    default:
        return nullptr;
    }
    if (bitmap.width > INT32_MAX / 8 || bitmap.rows > INT32_MAX)
        return nullptr;
    const auto width = static_cast<int32_t>(bitmap.width), rows = static_cast<int32_t>(bitmap.rows);
    if (width == 0 || rows == 0)
        return LPixelBuffer<unsigned char>::Create(width, rows, 0, nullptr);
    const int32_t pitch = std::abs(bitmap.pitch);
    // A row needs its bits rounded up to whole bytes: 10 monochrome pixels take (10 + 7) / 8 = 2
    // bytes.
    if (!bitmap.buffer || (int64_t{width} * bits + 7) / 8 > pitch)
        return nullptr;
    if (bits == 8)
        return LPixelBuffer<unsigned char>::Create(width, rows, bitmap.pitch, bitmap.buffer);
    auto expanded = LPixelBuffer<unsigned char>::Create(width, rows, width, nullptr);
    // With 2 bits a pixel, perByte is 4, mask 3 and scale 85, so the values 0 to 3 become 0, 85,
    // 170 and 255.
    const int32_t perByte = 8 / bits, mask = (1 << bits) - 1, scale = 255 / mask;
    for (int32_t y = 0; y < rows; ++y) {
        // Rows stored bottom up under a negative pitch.
        const unsigned char* source =
            bitmap.buffer + static_cast<ptrdiff_t>(bitmap.pitch < 0 ? rows - 1 - y : y) * pitch;
        for (int32_t x = 0; x < width; ++x) {
            // The leftmost pixel lies in the highest bits: with 2 bits, x = 1 gives a shift of 4.
            const int32_t shift = 8 - bits * (x % perByte + 1);
            *expanded->GetPixelAddress(x, y) =
                static_cast<unsigned char>((source[x / perByte] >> shift & mask) * scale);
        }
    }
    return expanded;
}

} // namespace OV
