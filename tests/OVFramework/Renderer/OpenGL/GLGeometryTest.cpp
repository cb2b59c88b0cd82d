/*
 * Checks the arithmetic behind OpenGL drawing with plain numbers, so no GL context is needed. The
 * functions are independent of each other and keep no state between calls. They turn clips into
 * scissor boxes, choose texture sizes, turn mask colours into alpha, and place tiled or centred
 * images.
 */
#include "OVFramework/Renderer/OpenGL/GLGeometry.h"
#include "OVFramework/Renderer/Renderer.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

TEST(GLGeometry, ScissorBoxFlipsYAndCutsAtTheViewport) {
    // The viewport is 200 by 100. In the first case the clip ends at 20 + 40 = 60 from the top, so
    // the box starts at 100 - 60 = 40 from the bottom. An empty clip becomes one pixel at x 200,
    // just outside the viewport, where it lets nothing through. Origin and size round separately:
    // 0.5 and 9.5 become 1 and 10.
    const struct {
        RectT<double> clip;
        PointT<double> translation;
        RectT<int32_t> box;
    } cases[] = {
        {{10, 20, 30, 40}, {0, 0}, {10, 40, 30, 40}}, // y from the bottom of a 100-high viewport
        {{10, 20, 30, 40}, {5, 5}, {15, 35, 30, 40}}, // moved by the translation
        {{-5, 0, 20, 10}, {0, 0}, {0, 90, 15, 10}},   // left of the viewport: cut
        {{0, 95, 10, 10}, {0, 0}, {0, 0, 10, 5}},     // below the viewport: cut
        {{0.5, 0, 9.5, 10}, {0, 0}, {1, 90, 10, 10}}, // halves away from zero
        {{10, 10, 0, 10}, {0, 0}, {200, 0, 1, 1}},    // empty: right of the viewport
        {{-30, 0, 20, 10}, {0, 0}, {200, 0, 1, 1}},   // wholly left
        {{RenderState::kNoClipOrigin, RenderState::kNoClipOrigin, RenderState::kNoClipSize,
          RenderState::kNoClipSize},
         {0, 0},
         {0, 0, 2147483647, 2147483647}}, // no clip stays unbounded
    };
    for (const auto& test : cases)
        EXPECT_EQ(ScissorBox(test.clip, test.translation, 200, 100), test.box)
            << test.clip.x << ", " << test.clip.y << ", " << test.clip.width << ", " << test.clip.height;
}

TEST(GLGeometry, TextureSizesArePowersOfTwoThatTheDriverTakes) {
    const auto any = [](int32_t, int32_t) {
        return true;
    };
    const TextureSize sheet = FitTextureSize(300, 200, any);
    EXPECT_EQ(sheet.width, 512);
    EXPECT_EQ(sheet.height, 256);
    EXPECT_EQ(sheet.reduction, 1);
    // The next power of two above 40000 is 65536, which is cut to 16384 even though the callback
    // accepts it.
    const TextureSize capped = FitTextureSize(40000, 1, any);
    EXPECT_EQ(capped.width, 16384);
    EXPECT_EQ(capped.height, 1);
    // A driver that holds no side above 128.
    const TextureSize halved =
        FitTextureSize(300, 200, [](int32_t width, int32_t height) { return width <= 128 && height <= 128; });
    // 512 by 256 is refused, then 256 by 128, and 128 by 64 is taken. Two halvings make a
    // reduction of 4.
    EXPECT_EQ(halved.width, 128);
    EXPECT_EQ(halved.height, 64);
    EXPECT_EQ(halved.reduction, 4);
    // Sides stop at 1, so the search ends even when every size is refused.
    const TextureSize refused = FitTextureSize(4, 2, [](int32_t, int32_t) { return false; });
    EXPECT_EQ(refused.width, 1);
    EXPECT_EQ(refused.height, 1);
}

TEST(GLGeometry, DarkMaskPixelsAreOpaque) {
    // Darker colours give higher alpha. Full red, green and blue take 76, 150 and 28 off 255, so
    // green counts as the brightest. The source alpha does not scale the result, as red with alpha
    // 0 still gives 179, but a pixel that is zero throughout stays transparent.
    const struct {
        uint32_t argb;
        uint8_t alpha;
    } cases[] = {{0x00000000, 0},   {0xFF000000, 255}, {0xFFFFFFFF, 0},  {0x00FF0000, 179},
                 {0xFF00FF00, 105}, {0xFF0000FF, 227}, {0xFF808080, 128}};
    for (const auto& test : cases)
        EXPECT_EQ(LuminanceToAlpha(test.argb), test.alpha) << std::hex << test.argb;
}

TEST(GLGeometry, TilesAreCutToTheDestination) {
    const std::vector<RectT<int32_t>> quads = TileQuads(10, 10, {0, 0, 25, 25});
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(quads.front(), (RectT<int32_t>{0, 0, 10, 10}));
    // Tiles run down each column before moving right, so the third one is the bottom of the first
    // column, cut to 25 - 20 = 5 high.
    EXPECT_EQ(quads[2], (RectT<int32_t>{0, 20, 10, 5}));
    EXPECT_EQ(quads.back(), (RectT<int32_t>{20, 20, 5, 5}));
    EXPECT_TRUE(TileQuads(0, 10, {0, 0, 25, 25}).empty());
    EXPECT_TRUE(TileQuads(10, 10, {0, 0, 0, 25}).empty());
}

TEST(GLGeometry, CentringRoundsTheHalfTowardsZero) {
    EXPECT_EQ(CentreOrigin(10, 10, {0, 0, 15, 15}), (PointT<int32_t>{2, 2}));
    EXPECT_EQ(CentreOrigin(10, 10, {5, 5, 10, 10}), (PointT<int32_t>{5, 5}));
    // The offset is (15 - 20) / 2 = -2.5, which becomes -2. Rounding down would give -3.
    EXPECT_EQ(CentreOrigin(20, 20, {0, 0, 15, 15}), (PointT<int32_t>{-2, -2}));
}

} // namespace
} // namespace OV
