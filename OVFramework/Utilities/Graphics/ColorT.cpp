#include "OVFramework/Utilities/Graphics/ColorT.h"

#include <bit>
#include <cstdio>
#include <string>

namespace OV {

namespace {

// The float nearest to 1/255.
const float kColorScale = std::bit_cast<float>(0x3B808081u);

float ByteToComponent(uint32_t byte) {
    return static_cast<float>(byte & 0xFF) * kColorScale;
}

// Rounded half away from zero in single precision and clamped to 0..255; values out of that range (and NaN)
// are clamped before they are converted.
uint32_t ComponentToByte(float component) {
    const float scaled = component * 255.0f;
    if (!(scaled > -0.5f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(scaled + 0.5f);
}

// Reads at most eight hexadecimal digits the way the C runtime's "%08lx" does (leading blanks, a sign
// and a "0x" are accepted; reading stops at the first other character); no digits give 0.
uint32_t ReadHexValue(const char16_t* digits, size_t length) {
    std::string narrow(length, '?');
    for (size_t i = 0; i < length; ++i)
        if (digits[i] < 0x80)
            narrow[i] = static_cast<char>(digits[i]);
    unsigned int value = 0;
    if (std::sscanf(narrow.c_str(), "%08x", &value) != 1)
        value = 0;
    return value;
}

} // namespace

template <>
void ColorT<float>::FromARGB(uint32_t argb) {
    a = ByteToComponent(argb >> 24);
    r = ByteToComponent(argb >> 16);
    g = ByteToComponent(argb >> 8);
    b = ByteToComponent(argb);
}

template <>
void ColorT<float>::FromHexString(const char16_t* text) {
    if (!text)
        return;
    if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text += 2;
    const size_t length = std::char_traits<char16_t>::length(text);
    if (length != 2 && length != 6 && length != 8)
        return;
    const uint32_t value = ReadHexValue(text, length);
    if (length == 2) {
        a = ByteToComponent(value);
    } else if (length == 6) {
        r = ByteToComponent(value >> 16);
        g = ByteToComponent(value >> 8);
        b = ByteToComponent(value);
    } else {
        FromARGB(value);
    }
}

template <>
uint32_t ColorT<float>::ToARGB() const {
    return ComponentToByte(a) << 24 | ComponentToByte(r) << 16 | ComponentToByte(g) << 8 | ComponentToByte(b);
}

} // namespace OV
