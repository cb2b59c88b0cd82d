#pragma once

#include "OVFramework/Utilities/Graphics/PixelBuffer.h"

// FreeType's bitmap, named here without its header.
struct FT_Bitmap_;

namespace OV {

// A glyph bitmap of FreeType's as coverage, 8 bits a pixel with the top row first: 8-bit grey as it is,
// packed 1-, 2- and 4-bit grey (monochrome renderings, a font's embedded bitmaps) spread over 0 to 255.
// Null for a bitmap that holds no coverage (colour, subpixel) or whose rows are shorter than its width.
RCPtr<LPixelBuffer<unsigned char>> CopyGlyphCoverage(const FT_Bitmap_& bitmap);

} // namespace OV
