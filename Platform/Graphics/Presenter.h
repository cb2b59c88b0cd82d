#pragma once

#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Surface.h"

#include <span>

namespace Platform::Graphics {

// What a window shows: areas of a finished surface are copied to the same places in it. The copy replaces
// what the window showed there (a window keeps no picture of its own to draw over).
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void Present(const Surface& surface, std::span<const Rect> areas) = 0;
};

} // namespace Platform::Graphics
