#include "Platform/Graphics/ImageMirror.h"

#include <cstring>
#include <new>

namespace Platform::Graphics {

uint32_t Premultiply(uint32_t argb) {
    const uint32_t a = argb >> 24;
    if (a == 255)
        return argb;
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
        return value > 255 ? 255u : value;
    };
    return (a << 24) | (scale((premultiplied >> 16) & 255) << 16) | (scale((premultiplied >> 8) & 255) << 8) |
           scale(premultiplied & 255);
}

ImageMirror::ImageMirror(const Image& image)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.GetWidth(), image.GetHeight())),
      m_generation(image.GetGeneration()) {
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        throw std::bad_alloc();
    }
    unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    const uint32_t* from = image.GetPixels();
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < image.GetWidth(); ++x)
            row[x] = Premultiply(*from++);
    }
    cairo_surface_mark_dirty(m_surface);
}

ImageMirror::~ImageMirror() {
    cairo_surface_destroy(m_surface);
}

cairo_surface_t* ImageMirror::Of(const Image& image) {
    if (!image.m_mirror || image.m_mirror->m_generation != image.GetGeneration())
        image.m_mirror.reset(new ImageMirror(image));
    return image.m_mirror->m_surface;
}

} // namespace Platform::Graphics
