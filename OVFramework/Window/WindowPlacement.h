#pragma once

#include "OVFramework/Utilities/Graphics/RectT.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace OV {

// The main window's placement as it is kept between runs: the 44-byte little-endian record of Windows'
// WINDOWPLACEMENT (length, flags, show command, minimized and maximized positions, and the normal rectangle
// as left, top, right, bottom), the rectangle being the window with its frame in root coordinates.
struct WindowPlacement {
    static constexpr size_t kSize = 44;

    int32_t flags = 0;
    int32_t showCommand = 1;
    int32_t minimizedX = -1;
    int32_t minimizedY = -1;
    int32_t maximizedX = -1;
    int32_t maximizedY = -1;
    RectT<int32_t> normal;

    std::vector<uint8_t> ToBytes() const;
    // Only a record of exactly 44 bytes whose length field says 44: anything else is not read.
    static std::optional<WindowPlacement> FromBytes(std::span<const uint8_t> bytes);
    bool IsMinimized() const;
};

} // namespace OV
