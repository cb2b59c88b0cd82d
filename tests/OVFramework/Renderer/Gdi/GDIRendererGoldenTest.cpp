/*
 * Paints into offscreen contexts and compares the results with stored pictures whose names start
 * with "gdi_". The shared scenes run in one loop; the other tests cover fills with blending off
 * and the placing of a centred bitmap on whole pixels.
 */
#include "tests/OVFramework/Renderer/Gdi/GDIRendererFixture.h"
#include "tests/Support/Golden.h"
#include "tests/Support/GoldenScenes.h"

namespace OV {
namespace {

// Drawn with blending off, this replaces pixels with transparent ones; blended, it would change
// nothing.
const ColorT<float> kClear{0, 0, 0, 0};

using GDIRendererGoldenTest = GDIRendererFixture;

TEST_F(GDIRendererGoldenTest, Scenes) {
    for (const GoldenScene& scene : kGoldenScenes) {
        const RCPtr<LRenderContextInfo> context = Offscreen(scene.width, scene.height);
        // The fixture is passed as well because it also serves as the scene's sprite sheet.
        Paint(context, [&] { scene.draw(*renderer, *this); });
        EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(context), std::string("gdi_") + scene.name));
    }
}

TEST_F(GDIRendererGoldenTest, BlendOffFillsIgnoreClipAndTranslationAndStopAtTheEdge) {
    const RCPtr<LRenderContextInfo> context = Offscreen(40, 30);
    Paint(context, [&] {
        renderer->FillRect({0, 0, 40, 30}, kSceneGreen, true);
        // Lives to the end of the lambda, so the clip is in force for all four fills below.
        CAutoClip clip(*renderer, {10, 10, 10, 10}, {10, 10, 10, 10}, nullptr);
        renderer->FillRect({2, 2, 6, 6}, kClear, false);               // surface pixels, outside the clip
        renderer->FillRect({30, 20, 100, 100}, kSceneHalfBlue, false); // running off the surface
        // Runs from -50 to 10, so only columns 0 to 9 of rows 25 to 29 are on the surface.
        renderer->FillRect({-50, 25, 60, 100}, kSceneRed, false);
        renderer->FillRect({0, 0, 100, 100}, kSceneInk, true); // the clip holds for blended fills
    });
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(context), "gdi_blend_off_fills"));
}

// 10 x 10 centred in 15 x 15 sits at (2.5, 2.5): it lands whole on the pixel grid at (2, 2).
TEST_F(GDIRendererGoldenTest, CentredHalfPixelLandsWhole) {
    const RCPtr<LRenderContextInfo> context = Offscreen(15, 15);
    Paint(context, [&] { renderer->DrawBitmap(framed, {0, 0, 15, 15}, 2); });
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(context), "gdi_centred_half_pixel"));
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(PixelOf(context, x + 2, y + 2), SheetPixel(x, y)) << x << ", " << y;
    }
    // The bitmap covers columns 2 to 11. Columns 1 and 12 must stay fully transparent, which rules
    // out an edge smeared over half pixels.
    EXPECT_EQ(PixelOf(context, 1, 5), 0u);
    EXPECT_EQ(PixelOf(context, 12, 5), 0u);
}

} // namespace
} // namespace OV
