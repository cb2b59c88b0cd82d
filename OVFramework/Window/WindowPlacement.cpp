/*
 * Converts a window placement to and from a flat record of eleven 32-bit words. ToBytes writes the
 * words in order through Put and FromBytes reads them by index through Get, so the two must agree
 * on that order. The record holds the rectangle's edges while the struct holds a position and
 * size, so each direction converts.
 */
#include "OVFramework/Window/WindowPlacement.h"

#include "Platform/Window/Message.h"

#include <algorithm>
#include <cstdint>

namespace OV {

namespace {

// Lowest byte first whatever the machine's own order: 44 becomes 2C 00 00 00.
void Put(std::vector<uint8_t>& bytes, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

int32_t Get(std::span<const uint8_t> bytes, size_t index) {
    uint32_t bits = 0;
    for (size_t byte = 0; byte < 4; ++byte)
        bits |= static_cast<uint32_t>(bytes[index * 4 + byte]) << (8 * byte);
    return static_cast<int32_t>(bits);
}

// Adds in 64 bits and clamps, as the sum can leave the int32 range: origin 2147483647 with size 10
// stays 2147483647.
int32_t Edge(int32_t origin, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{origin} + size, INT32_MIN, INT32_MAX));
}

} // namespace

std::vector<uint8_t> WindowPlacement::ToBytes() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(kSize);
    for (const int32_t value :
         {static_cast<int32_t>(kSize), flags, showCommand, minimizedX, minimizedY, maximizedX, maximizedY,
          normal.x, normal.y, Edge(normal.x, normal.width), Edge(normal.y, normal.height)})
        Put(bytes, value);
    return bytes;
}

std::optional<WindowPlacement> WindowPlacement::FromBytes(std::span<const uint8_t> bytes) {
    // The size is tested first because Get does not check its index.
    if (bytes.size() != kSize || Get(bytes, 0) != static_cast<int32_t>(kSize))
        return std::nullopt;
    WindowPlacement placement;
    placement.flags = Get(bytes, 1);
    placement.showCommand = Get(bytes, 2);
    placement.minimizedX = Get(bytes, 3);
    placement.minimizedY = Get(bytes, 4);
    placement.maximizedX = Get(bytes, 5);
    placement.maximizedY = Get(bytes, 6);
    // Held in 64 bits so that the differences cannot overflow: left -2147483648 and right
    // 2147483647 are 4294967295 apart, which is refused.
    const int64_t left = Get(bytes, 7), top = Get(bytes, 8), right = Get(bytes, 9), bottom = Get(bytes, 10);
    // An inverted rectangle, or one wider than the coordinates reach, is no placement.
    if (right < left || bottom < top || right - left > INT32_MAX || bottom - top > INT32_MAX)
        return std::nullopt;
    placement.normal = {static_cast<int32_t>(left), static_cast<int32_t>(top),
                        static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
    return placement;
}

bool WindowPlacement::IsMinimized() const {
    using namespace Platform::Window;
    return showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINNOACTIVE;
}

} // namespace OV
