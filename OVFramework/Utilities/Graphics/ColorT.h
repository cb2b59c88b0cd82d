#pragma once

#include <cstdint>
#include <type_traits>

namespace OV {

// Components run from 0 (none) to 1 (full); a is the opacity.
template <class T>
struct ColorT {
    static_assert(std::is_same_v<T, float>, "colours are kept in floats");

    T r{};
    T g{};
    T b{};
    T a{};

    friend bool operator==(const ColorT&, const ColorT&) = default;

    // 0xAARRGGBB, each byte scaled to 0..1.
    void FromARGB(uint32_t argb);
    // Skin notation: an optional "0x"/"0X", then 8 digits (AARRGGBB), 6 (RRGGBB, alpha kept) or 2 (alpha
    // only); any other length, and null text, leave the colour as it is.
    void FromHexString(const char16_t* text);
    // Each component times 255, rounded half away from zero and clamped to 0..255.
    uint32_t ToARGB() const;
};

template <>
void ColorT<float>::FromARGB(uint32_t argb);
template <>
void ColorT<float>::FromHexString(const char16_t* text);
template <>
uint32_t ColorT<float>::ToARGB() const;

} // namespace OV
