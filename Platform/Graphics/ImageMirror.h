#pragma once

// Internal to Platform/Graphics: the one place beside the other .cpp files here that sees Cairo.

#include "Platform/Graphics/Image.h"

#include <cairo.h>

namespace Platform::Graphics {

// The premultiplied copy of an image that Cairo draws from, made when the image is first drawn and again
// after it changed.
class ImageMirror {
public:
    ~ImageMirror();

    // The image's current mirror; it lives as long as the image and until the image changes.
    static cairo_surface_t* Of(const Image& image);

private:
    explicit ImageMirror(const Image& image);

    cairo_surface_t* m_surface;
    uint64_t m_generation;
};

// Straight 0xAARRGGBB to Cairo's premultiplied form and back.
uint32_t Premultiply(uint32_t argb);
uint32_t Unpremultiply(uint32_t premultiplied);

} // namespace Platform::Graphics
