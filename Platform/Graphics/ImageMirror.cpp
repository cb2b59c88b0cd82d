/*
 * Turns straight ARGB pixels into the premultiplied form that Cairo draws from, and back. A mirror
 * either wraps the image's own memory, when the area is opaque, or allocates a Cairo surface and
 * fills it through PremultiplyArea. In the first case the image must outlive the mirror.
 */
#include "Platform/Graphics/ImageMirror.h"

#include <cstddef>
#include <new>

namespace Platform::Graphics {

uint32_t Premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
    // Adding 127 rounds to nearest: 0x80FF0000 has a = 128, and (255 * 128 + 127) / 255 gives 128,
    // so the result is 0x80800000.
    const auto scale = [a](uint32_t channel) {
        return (channel * a + 127) / 255;
    };
    return (a << 24) | (scale((argb >> 16) & 255) << 16) | (scale((argb >> 8) & 255) << 8) |
           scale(argb & 255);
}

uint32_t Unpremultiply(uint32_t premultiplied) {
    const uint32_t a = premultiplied >> 24;
    if (a == 255 || a == 0)
        return a == 0 ? 0 : premultiplied;
    const auto scale = [a](uint32_t channel) {
        const uint32_t value = (channel * 255 + a / 2) / a;
        // A channel above its alpha would exceed 255 and spill into the neighbouring channel: 200
        // at a = 100 gives 510, held at 255.
        return value > 255 ? 255u : value;
    };
    return (a << 24) | (scale((premultiplied >> 16) & 255) << 16) | (scale((premultiplied >> 8) & 255) << 8) |
           scale(premultiplied & 255);
}

void PremultiplyArea(const Image& image, const Rect& area, unsigned char* data, int stride) {
    for (int32_t y = 0; y < area.height; ++y) {
        const uint32_t* from =
            image.GetPixels() + static_cast<size_t>(area.y + y) * image.GetWidth() + area.x;
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < area.width; ++x)
            row[x] = Premultiply(from[x]);
    }
}

namespace {

cairo_surface_t* MirrorSurface(const Image& image, const Rect& area, bool opaque) {
    if (opaque) {
        // Cairo only reads a source.
        auto* first = const_cast<uint32_t*>(image.GetPixels() +
                                            static_cast<size_t>(area.y) * image.GetWidth() + area.x);
        // The stride is the whole image's row, which steps over the pixels beside the area.
        return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(first),
                                                   CAIRO_FORMAT_ARGB32, area.width, area.height,
                                                   image.GetWidth() * 4);
    }
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.width, area.height);
}

} // namespace

ImageMirror::ImageMirror(const Image& image, const Rect& area, bool opaque)
    : m_surface(MirrorSurface(image, area, opaque)) {
    // Cairo reports failure through an error surface, and the destructor does not run after a
    // throw here, so it is released first.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        throw std::bad_alloc();
    }
    if (opaque)
        return;
    PremultiplyArea(image, area, cairo_image_surface_get_data(m_surface),
                    cairo_image_surface_get_stride(m_surface));
    // The pixels were written behind Cairo's back; this makes it drop anything it had cached.
    cairo_surface_mark_dirty(m_surface);
}

ImageMirror::~ImageMirror() {
    cairo_surface_destroy(m_surface);
}

} // namespace Platform::Graphics
