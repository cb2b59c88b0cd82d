/*
 * Checks the rules of Image at its edges: which pixels and areas count as inside, what a refused
 * access leaves untouched, and when the generation moves on. Each test builds its own small image
 * and shares nothing with the others.
 */
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

namespace Platform::Graphics {
namespace {

TEST(ImageTest, PixelsOutsideAreRefusedAndLeftAlone) {
    Image image(3, 2);
    uint32_t pixel = 0x12345678;
    // The nearest positions outside a 3 x 2 image on each side; x = 3 and y = 2 are already out.
    for (const auto& [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) {
        EXPECT_FALSE(image.GetPixel(x, y, pixel));
        EXPECT_FALSE(image.SetPixel(x, y, 0xFFFFFFFF));
    }
    EXPECT_EQ(pixel, 0x12345678u);
    EXPECT_TRUE(image.SetPixel(2, 1, 0x80FF0000));
    EXPECT_TRUE(image.GetPixel(2, 1, pixel));
    EXPECT_EQ(pixel, 0x80FF0000u);
}

TEST(ImageTest, EveryWriteCountsAGeneration) {
    Image image(2, 2);
    const uint64_t start = image.GetGeneration();
    image.SetPixel(0, 0, 1);
    image.Fill(2);
    // Asking for the writable pixels counts as a write, even if nothing is written; the refused
    // SetPixel below counts as none.
    image.WritablePixels();
    EXPECT_EQ(image.GetGeneration(), start + 3);
    image.SetPixel(5, 5, 1);
    EXPECT_EQ(image.GetGeneration(), start + 3);
}

TEST(ImageTest, OnlyAreasWhollyInsideClone) {
    Image image(4, 4);
    image.SetPixel(2, 1, 0xFF00FF00);
    const std::unique_ptr<Image> part = image.CloneArea({1, 1, 2, 3});
    ASSERT_TRUE(part);
    uint32_t pixel = 0;
    // The area starts at (1, 1), so the source's pixel (2, 1) is the part's (1, 0).
    ASSERT_TRUE(part->GetPixel(1, 0, pixel));
    EXPECT_EQ(pixel, 0xFF00FF00u);
    // Past the right edge (3 + 2 > 4), before the left one, empty, and wider than the image: none
    // of them is cut to fit.
    for (const Rect& outside : {Rect{3, 3, 2, 1}, Rect{-1, 0, 2, 2}, Rect{0, 0, 0, 2}, Rect{0, 0, 5, 4}})
        EXPECT_FALSE(image.CloneArea(outside));
}

TEST(ImageTest, AnAreaIsOpaqueWhenWhollyInsideWithEveryPixelOpaque) {
    Image image(4, 3);
    image.Fill(0xFF102030);
    image.SetPixel(3, 2, 0xFE102030);
    struct Case {
        Rect area;
        bool opaque;
    };
    // The one pixel with alpha 0xFE is (3, 2). The third area covers columns 1 to 3 of rows 1 to 2
    // and so includes it; the last three are refused for being empty or reaching outside.
    for (const Case& c : {Case{{0, 0, 3, 3}, true}, Case{{0, 0, 4, 2}, true}, Case{{1, 1, 3, 2}, false},
                          Case{{0, 0, 0, 2}, false}, Case{{-1, 0, 2, 2}, false}, Case{{2, 0, 3, 1}, false}})
        EXPECT_EQ(image.IsOpaque(c.area), c.opaque) << c.area.x << ", " << c.area.y << ", " << c.area.width;
}

} // namespace
} // namespace Platform::Graphics
