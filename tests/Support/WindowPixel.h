#pragma once

#include <cstdint>
// Xlib's macros (None, Status, Bool) would break the test framework's headers: this goes after them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace TestSupport {

// The colour (0xRRGGBB) of a window's pixel as the X server has it; 0xDEAD when it cannot be read.
inline uint32_t WindowPixel(Display* display, ::Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    const uint32_t pixel = image ? static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF : 0xDEAD;
    if (image)
        XDestroyImage(image);
    return pixel;
}

} // namespace TestSupport
