#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace TestSupport {

// The sRGB relative luminance of an opaque 0xAARRGGBB colour (its alpha is not read).
inline double Luminance(uint32_t argb) {
    double sum = 0;
    for (const auto& [shift, weight] : {std::pair{16, 0.2126}, {8, 0.7152}, {0, 0.0722}}) {
        const double c = ((argb >> shift) & 255) / 255.0;
        sum += weight * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The contrast ratio of two opaque colours, 1 to 21, as the accessibility guidelines reckon it.
inline double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace TestSupport
