#pragma once

// Internal to Platform/Graphics: the one place beside the other .cpp files here that sees Cairo.

#include "Platform/Graphics/Image.h"

#include <cairo.h>

namespace Platform::Graphics {

// The premultiplied form of an area of an image that Cairo draws from, made for one drawing call: only what
// is drawn is converted, never a whole sheet of which a screen shows a few parts. An opaque area is its own
// premultiplied form: the mirror then draws from the image's memory, copying nothing.
class ImageMirror {
public:
    // The area must lie inside the image and not be empty; opaque says that every pixel of it is (see
    // Image::IsOpaque). A size that cannot be had raises std::bad_alloc.
    ImageMirror(const Image& image, const Rect& area, bool opaque);
    ~ImageMirror();
    ImageMirror(const ImageMirror&) = delete;
    ImageMirror& operator=(const ImageMirror&) = delete;

    // The area's pixels, its corner at (0, 0).
    cairo_surface_t* Get() const { return m_surface; }

private:
    cairo_surface_t* m_surface;
};

// Straight 0xAARRGGBB to Cairo's premultiplied form and back.
uint32_t Premultiply(uint32_t argb);
uint32_t Unpremultiply(uint32_t premultiplied);
// The area of the image (inside it), premultiplied, into the rows of a Cairo image from its first pixel on.
void PremultiplyArea(const Image& image, const Rect& area, unsigned char* data, int stride);

} // namespace Platform::Graphics
