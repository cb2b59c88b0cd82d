#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform::Graphics {

// A rectangle of whole pixels; right and bottom are x + width and y + height.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    // The part of this rectangle inside other (empty when they do not overlap).
    Rect Intersection(const Rect& other) const;
};

// Pixels in memory as straight (not premultiplied) 0xAARRGGBB words, rows without padding. Every write
// through the image's own operations, and every WritablePixels, counts a new generation, so drawing code
// that keeps a copy (a texture) knows when it is stale. Used on one thread at a time.
class Image {
public:
    // Transparent black; sides below 0 count as 0.
    Image(int32_t width, int32_t height);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    Rect GetBounds() const { return {0, 0, m_width, m_height}; }
    uint64_t GetGeneration() const { return m_generation; }

    // False, and the pixel left as it is, outside the image.
    bool GetPixel(int32_t x, int32_t y, uint32_t& argb) const;
    bool SetPixel(int32_t x, int32_t y, uint32_t argb);
    void Fill(uint32_t argb);
    // A copy of the area; null when it is empty or not wholly inside the image.
    std::unique_ptr<Image> CloneArea(const Rect& area) const;
    // Whether the area lies inside the image and every pixel of it is opaque; false for an empty area.
    bool IsOpaque(const Rect& area) const;

    // Row-major pixels, GetWidth() to a row.
    const uint32_t* GetPixels() const { return m_pixels.data(); }
    // For writing: counts a new generation.
    uint32_t* WritablePixels();

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<uint32_t> m_pixels;
    uint64_t m_generation = 0;
};

} // namespace Platform::Graphics
