#include "OVFramework/Renderer/FontRenderer/GlyphCoverage.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace OV {
namespace {

// The coverage rows of a bitmap, or nothing for no buffer.
std::vector<std::vector<int>> Rows(const RCPtr<LPixelBuffer<unsigned char>>& coverage) {
    std::vector<std::vector<int>> rows;
    if (!coverage)
        return rows;
    for (int32_t y = 0; y < coverage->GetHeight(); ++y) {
        rows.emplace_back();
        for (int32_t x = 0; x < coverage->GetWidth(); ++x)
            rows.back().push_back(*coverage->GetPixelAddress(x, y));
    }
    return rows;
}

FT_Bitmap Bitmap(unsigned char mode, unsigned width, unsigned rows, int pitch,
                 std::vector<unsigned char>& bytes) {
    FT_Bitmap bitmap{};
    bitmap.pixel_mode = mode;
    bitmap.width = width;
    bitmap.rows = rows;
    bitmap.pitch = pitch;
    bitmap.buffer = bytes.data();
    return bitmap;
}

// Packed bitmaps, whose rows hold fewer bytes than pixels, are spread to a byte a pixel, never read past.
TEST(GlyphCoverageTest, PackedGreysSpreadOverAByteAPixel) {
    struct Case {
        unsigned char mode;
        unsigned width;
        int pitch;
        std::vector<unsigned char> bytes;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        {FT_PIXEL_MODE_MONO,
         10,
         2,
         {0xA0, 0x40, 0xFF, 0xC0},
         {{255, 0, 255, 0, 0, 0, 0, 0, 0, 255}, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255}}},
        {FT_PIXEL_MODE_GRAY2,
         5,
         2,
         {0x1B, 0xC0, 0xE4, 0x40},
         {{0, 85, 170, 255, 255}, {255, 170, 85, 0, 85}}},
        {FT_PIXEL_MODE_GRAY4, 3, 2, {0x0F, 0x80, 0xF0, 0x10}, {{0, 255, 136}, {255, 0, 17}}},
        {FT_PIXEL_MODE_GRAY, 2, 3, {1, 2, 9, 3, 4, 9}, {{1, 2}, {3, 4}}},
        // Rows stored bottom up.
        {FT_PIXEL_MODE_GRAY4, 2, -1, {0x0F, 0xF0}, {{255, 0}, {0, 255}}},
    };
    for (const Case& test : cases) {
        std::vector<unsigned char> bytes = test.bytes;
        EXPECT_EQ(Rows(CopyGlyphCoverage(Bitmap(test.mode, test.width, 2, test.pitch, bytes))), test.expected)
            << int{test.mode};
    }
}

TEST(GlyphCoverageTest, BitmapsHoldingNoCoverageGiveNone) {
    std::vector<unsigned char> bytes(64, 0xFF);
    // Colour and subpixel pictures, and rows shorter than the width.
    for (const FT_Bitmap& bitmap :
         {Bitmap(FT_PIXEL_MODE_BGRA, 2, 2, 8, bytes), Bitmap(FT_PIXEL_MODE_LCD, 6, 2, 6, bytes),
          Bitmap(FT_PIXEL_MODE_GRAY, 8, 2, 4, bytes), Bitmap(FT_PIXEL_MODE_GRAY4, 8, 2, 3, bytes)})
        EXPECT_FALSE(CopyGlyphCoverage(bitmap)) << int{bitmap.pixel_mode};
    // An empty glyph (a space) has an empty bitmap.
    const RCPtr<LPixelBuffer<unsigned char>> empty =
        CopyGlyphCoverage(Bitmap(FT_PIXEL_MODE_GRAY, 0, 0, 0, bytes));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetWidth(), 0);
}

} // namespace
} // namespace OV
