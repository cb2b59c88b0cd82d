#pragma once

// Internal to Platform/Graphics: what the presenters beside the surface see of its Cairo side.

#include "Platform/Graphics/Surface.h"

#include <cairo.h>

namespace Platform::Graphics {

struct SurfaceAccess {
    // Copies the areas of the surface to the same places on the target, replacing what was there, cut to the
    // bounds; in surface pixels, whatever the target's transformation and clip.
    static void CopyAreas(const Surface& from, cairo_t* target, const Rect& bounds,
                          std::span<const Rect> areas);
    // The surface's pixels after every drawing call so far: premultiplied 32-bit words, rows stride bytes
    // apart.
    static unsigned char* Pixels(const Surface& surface, int& stride);
};

} // namespace Platform::Graphics
