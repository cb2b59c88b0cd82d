#pragma once

#include <cstdint>
#include <string>

namespace Platform::Graphics {

// The font the desktop uses for short labels, described as the program's font settings take it: a face name,
// a height in pixels at 96 dpi (negative: the character height) and style flags.
struct SystemFont {
    std::string face;
    int32_t height = 0;
    int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

// fontconfig's family for "sans-serif" at 9 points (height -12), else "Sans": the answer never fails.
SystemFont GetSystemFont();

} // namespace Platform::Graphics
