#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

namespace Platform::Graphics {
namespace {

TEST(ImageTest, PixelsOutsideAreRefusedAndLeftAlone) {
    Image image(3, 2);
    uint32_t pixel = 0x12345678;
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
    ASSERT_TRUE(part->GetPixel(1, 0, pixel));
    EXPECT_EQ(pixel, 0xFF00FF00u);
    for (const Rect& outside : {Rect{3, 3, 2, 1}, Rect{-1, 0, 2, 2}, Rect{0, 0, 0, 2}, Rect{0, 0, 5, 4}})
        EXPECT_FALSE(image.CloneArea(outside));
}

} // namespace
} // namespace Platform::Graphics
