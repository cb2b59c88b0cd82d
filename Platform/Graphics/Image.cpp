/*
 * Intersects rectangles and keeps an image's pixels in one row-major vector, where pixel (x, y)
 * has index y * width + x. Accesses by coordinate or area are checked against the bounds before
 * that index is formed.
 */
#include "Platform/Graphics/Image.h"

#include <algorithm>

namespace Platform::Graphics {

// Edges are 64-bit because x + width can pass the int32 range. Spans 0 to 10 and 6 to 16 give x 6
// and width 4; rectangles that only touch give an empty one.
Rect Rect::Intersection(const Rect& other) const {
    const int64_t left = std::max<int64_t>(x, other.x);
    const int64_t top = std::max<int64_t>(y, other.y);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, int64_t{other.x} + other.width);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, int64_t{other.y} + other.height);
    if (right <= left || bottom <= top)
        return {};
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
            static_cast<int32_t>(bottom - top)};
}

// The sides are declared before m_pixels, so they are already clamped when the vector is sized.
Image::Image(int32_t width, int32_t height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height)) {}

bool Image::GetPixel(int32_t x, int32_t y, uint32_t& argb) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    argb = m_pixels[static_cast<size_t>(y) * m_width + x];
    return true;
}

bool Image::SetPixel(int32_t x, int32_t y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    // Called only after the bounds check, so a refused write counts no generation.
    WritablePixels()[static_cast<size_t>(y) * m_width + x] = argb;
    return true;
}

void Image::Fill(uint32_t argb) {
    std::fill(m_pixels.begin(), m_pixels.end(), argb);
    ++m_generation;
}

std::unique_ptr<Image> Image::CloneArea(const Rect& area) const {
    // Clipping leaves an area unchanged only if it lies wholly inside.
    if (area.IsEmpty() || area.Intersection(GetBounds()) != area)
        return nullptr;
    auto copy = std::make_unique<Image>(area.width, area.height);
    for (int32_t row = 0; row < area.height; ++row) {
        const uint32_t* from = &m_pixels[static_cast<size_t>(area.y + row) * m_width + area.x];
        // Writes to the vector directly, so the copy starts at generation 0.
        std::copy(from, from + area.width, &copy->m_pixels[static_cast<size_t>(row) * area.width]);
    }
    return copy;
}

bool Image::IsOpaque(const Rect& area) const {
    if (area.IsEmpty() || area.Intersection(GetBounds()) != area)
        return false;
    for (int32_t row = 0; row < area.height; ++row) {
        const uint32_t* from = &m_pixels[static_cast<size_t>(area.y + row) * m_width + area.x];
        if (!std::all_of(from, from + area.width, [](uint32_t pixel) { return pixel >> 24 == 255; }))
            return false;
    }
    return true;
}

uint32_t* Image::WritablePixels() {
    ++m_generation;
    return m_pixels.data();
}

} // namespace Platform::Graphics
