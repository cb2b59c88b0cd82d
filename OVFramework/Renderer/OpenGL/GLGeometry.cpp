/*
 * Pure arithmetic for boxes, texture sizes and alpha values: no GL calls and no kept state, so
 * call order is free. ScissorBox turns top-down coordinates into bottom-up ones, while TileQuads
 * and CentreOrigin stay in the destination's own.
 */
#include "OVFramework/Renderer/OpenGL/GLGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace OV {

namespace {

constexpr int32_t kMaxTextureSide = 16384;

// Half away from zero, kept wide: an unbounded clip must not saturate into an empty box.
double Round(double value) {
    return value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
}

int32_t ToSide(double value) {
    return static_cast<int32_t>(
        std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

int32_t PowerOfTwoAtLeast(int32_t value) {
    int32_t side = 1;
    while (side < value && side < kMaxTextureSide)
        side *= 2;
    return side;
}

} // namespace

RectT<int32_t> ScissorBox(const RectT<double>& clip, const PointT<double>& translation, int32_t viewportWidth,
                          int32_t viewportHeight) {
    double x = Round(clip.x + translation.x), width = Round(clip.width), height = Round(clip.height);
    // Scissor rows count from the bottom: a clip at y 10, 20 high, in a viewport 100 high starts
    // at 70.
    double y = Round(viewportHeight - (clip.y + translation.y + clip.height));
    // Moving a negative origin to 0 must shrink the size too, or the far edge would shift: x -5,
    // width 20 becomes 0, 15.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    // An empty clip becomes one pixel just past the right edge, hiding everything.
    if (width < 1 || height < 1)
        return {viewportWidth, 0, 1, 1};
    return {ToSide(x), ToSide(y), ToSide(width), ToSide(height)};
}

TextureSize FitTextureSize(int32_t contentWidth, int32_t contentHeight,
                           const std::function<bool(int32_t, int32_t)>& accepts) {
    TextureSize size{PowerOfTwoAtLeast(contentWidth), PowerOfTwoAtLeast(contentHeight), 1};
    // Content of 300 by 100 starts at 512 by 128; one refusal gives 256 by 64, reduction 2. The
    // loop stops at 1 by 1 even if that is refused.
    while (!accepts(size.width, size.height) && (size.width > 1 || size.height > 1)) {
        size.width = std::max(size.width / 2, 1);
        size.height = std::max(size.height / 2, 1);
        size.reduction *= 2;
    }
    return size;
}

uint8_t LuminanceToAlpha(uint32_t argb) {
    // Without this, transparent black would come out as 255; otherwise alpha is ignored, and pure
    // red gives 255 - 76 = 179.
    if (argb == 0)
        return 0;
    const double red = (argb >> 16) & 255, green = (argb >> 8) & 255, blue = argb & 255;
    return static_cast<uint8_t>(255 - static_cast<int32_t>(green * 0.59 + red * 0.3 + blue * 0.11));
}

std::vector<RectT<int32_t>> TileQuads(int32_t bitmapWidth, int32_t bitmapHeight,
                                      const RectT<int32_t>& destination) {
    std::vector<RectT<int32_t>> quads;
    // A zero step would never end the loops below.
    if (bitmapWidth <= 0 || bitmapHeight <= 0)
        return quads;
    const int64_t right = int64_t{destination.x} + destination.width;
    const int64_t bottom = int64_t{destination.y} + destination.height;
    for (int64_t x = destination.x; x < right; x += bitmapWidth) {
        // The last column is cut to fit: width 100 over 250 gives 100, 100, 50.
        const auto width = static_cast<int32_t>(std::min<int64_t>(bitmapWidth, right - x));
        for (int64_t y = destination.y; y < bottom; y += bitmapHeight) {
            const auto height = static_cast<int32_t>(std::min<int64_t>(bitmapHeight, bottom - y));
            quads.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), width, height});
        }
    }
    return quads;
}

// A larger bitmap starts outside the destination: 100 over 60 is offset by -20.
PointT<int32_t> CentreOrigin(int32_t bitmapWidth, int32_t bitmapHeight, const RectT<int32_t>& destination) {
    return {destination.x + (destination.width - bitmapWidth) / 2,
            destination.y + (destination.height - bitmapHeight) / 2};
}

} // namespace OV
