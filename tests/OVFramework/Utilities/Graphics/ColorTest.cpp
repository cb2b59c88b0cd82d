#include "OVFramework/Utilities/Graphics/ColorT.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace OV {
namespace {

float Scaled(uint32_t byte) {
    return static_cast<float>(byte) * 0.003921568859368563f;
}

TEST(Color, FromARGBAndBackKeepsEveryByte) {
    ColorT<float> color;
    color.FromARGB(0xFF000000);
    EXPECT_EQ(color.a, 1.0f);
    EXPECT_EQ(color.r, 0.0f);
    for (uint32_t byte = 0; byte < 256; ++byte) {
        const uint32_t argb = byte << 24 | (255 - byte) << 16 | (byte ^ 0x5A) << 8 | byte / 2;
        color.FromARGB(argb);
        EXPECT_EQ(color.ToARGB(), argb);
    }
}

TEST(Color, ToARGBRoundsHalvesUpAndClamps) {
    EXPECT_EQ((ColorT<float>{1, 0.5f, 0, 1}.ToARGB()), 0xFFFF8000u);
    EXPECT_EQ((ColorT<float>{-0.5f, 2.0f, 0, 1}.ToARGB()), 0xFF00FF00u);
    // Far outside 0..1 a component still clamps, whatever integer range its scaled value leaves.
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ((ColorT<float>{1e20f, -1e20f, infinity, -infinity}.ToARGB()), 0x00FF00FFu);
    // The half is added in single precision: 0.0019607842f * 255 rounds up to 1 there.
    EXPECT_EQ((ColorT<float>{0, 0, std::bit_cast<float>(0x3B008080u), 0}.ToARGB()), 0x00000001u);
}

TEST(Color, FromHexStringByLength) {
    const ColorT<float> start{0.25f, 0.5f, 0.75f, 0.125f};
    struct Case {
        const char16_t* text;
        ColorT<float> expected;
    };
    const Case cases[] = {
        {u"0xFFECE9D8", {Scaled(0xEC), Scaled(0xE9), Scaled(0xD8), 1.0f}},
        {u"0XFFECE9D8", {Scaled(0xEC), Scaled(0xE9), Scaled(0xD8), 1.0f}},
        {u"80102030", {Scaled(0x10), Scaled(0x20), Scaled(0x30), Scaled(0x80)}},
        {u"0x102030", {Scaled(0x10), Scaled(0x20), Scaled(0x30), start.a}},
        {u"0x80", {start.r, start.g, start.b, Scaled(0x80)}},
        {u"0x1020304", start}, // seven characters: unchanged
        {u"#FF102030", start}, // nine characters: a leading '#' is not recognised
        {u"", start},
        {u"zz", {start.r, start.g, start.b, 0.0f}},    // no digits read as 0
        {u"12zz5678", {0, 0, Scaled(0x12), 0}},        // reading stops at the first non-digit
        {u"0xFF\u00e9E9D8A", {0, 0, Scaled(0xFF), 0}}, // a non-ASCII unit stops reading too
    };
    for (const Case& c : cases) {
        ColorT<float> color = start;
        color.FromHexString(c.text);
        EXPECT_EQ(color, c.expected) << std::string(c.text,
                                                    c.text + std::char_traits<char16_t>::length(c.text));
    }
    ColorT<float> color = start;
    color.FromHexString(nullptr);
    EXPECT_EQ(color, start);
}

} // namespace
} // namespace OV
