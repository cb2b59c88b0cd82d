#pragma once

#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/RectT.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace OV {

// The arithmetic of the OpenGL back end, apart from GL so that it can be checked by itself.

// The scissor box (GL counts y up from the bottom) of a clip moved by the translation, in a viewport of
// the given height. Parts left of or below the viewport are cut off; an empty clip gives a 1 x 1 box
// right of the viewport, so that nothing is drawn. An unbounded clip stays unbounded.
RectT<int32_t> ScissorBox(const RectT<double>& clip, const PointT<double>& translation, int32_t viewportWidth,
                          int32_t viewportHeight);

// A texture's allocated size: the smallest powers of two holding the content, at most 16384, halved on
// both sides (down to 1) while the driver refuses it.
struct TextureSize {
    int32_t width = 1;
    int32_t height = 1;
    // How often the size was halved, as a factor.
    int32_t reduction = 1;
};
TextureSize FitTextureSize(int32_t contentWidth, int32_t contentHeight,
                           const std::function<bool(int32_t width, int32_t height)>& accepts);

// Coverage of a mask pixel (0xAARRGGBB): none for 0, else the darker the more opaque.
uint8_t LuminanceToAlpha(uint32_t argb);

// Where the copies of a tiled bitmap of the size go, column by column; the last column and row are cut to
// the destination, each copy showing the bitmap's part of its own size from the bitmap's corner.
std::vector<RectT<int32_t>> TileQuads(int32_t bitmapWidth, int32_t bitmapHeight,
                                      const RectT<int32_t>& destination);

// Where a bitmap centred in the destination has its corner (whole pixels, the half rounded towards 0).
PointT<int32_t> CentreOrigin(int32_t bitmapWidth, int32_t bitmapHeight, const RectT<int32_t>& destination);

} // namespace OV
