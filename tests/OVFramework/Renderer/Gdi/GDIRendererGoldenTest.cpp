#include "tests/OVFramework/Renderer/Gdi/GDIRendererFixture.h"
#include "tests/Support/Golden.h"

namespace OV {
namespace {

const ColorT<float> kPaper{0.95f, 0.95f, 0.9f, 1}, kInk{0.1f, 0.1f, 0.3f, 1}, kRed{1, 0, 0, 1},
    kGreen{0, 0.6f, 0, 1}, kBlue{0, 0, 1, 1}, kHalfBlue{0, 0, 1, 0.5f}, kClear{0, 0, 0, 0};

using GDIRendererGoldenTest = GDIRendererFixture;

TEST_F(GDIRendererGoldenTest, Sprites) {
    const RCPtr<LRenderContextInfo> context = Offscreen(96, 48);
    Paint(context, [&] {
        renderer->FillRect({0, 0, 96, 48}, kPaper, true);
        renderer->DrawBitmap(framed, {2, 2, 10, 10}, 0);
        renderer->DrawBitmap(checker, {14, 2, 10, 10}, 1);
        renderer->DrawBitmap(mask, {26, 2, 10, 10}, 2);
        renderer->DrawBitmap(framed->CreateSubBitmap(3, 3, 4, 4), {40, 2, 4, 4}, 0);
        renderer->DrawBitmap(framed, {48, 2, 20, 20}, 0); // doubled
        renderer->DrawBitmap(checker, {72, 2, 15, 7}, 0); // squeezed and widened
        renderer->DrawBitmap(strip, {2, 26, 80, 20}, 0);
    });
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(context), "gdi_sprites"));
}

TEST_F(GDIRendererGoldenTest, ColorizedMask) {
    const RCPtr<LRenderContextInfo> context = Offscreen(48, 16);
    RCPtr<LColorizer> orange = LColorizer::Create();
    orange->color = {1, 0.5f, 0, 1};
    const RCPtr<LBitmap> shape = LBitmap::CreatePartBitmap(orange, 0.8f, 10, 10, nullptr, mask);
    const RCPtr<LBitmap> tinted = LBitmap::CreatePartBitmap(orange, 0.5f, 10, 10, framed, nullptr);
    const RCPtr<LBitmap> fill = LBitmap::CreatePartBitmap(orange, 0.5f, 10, 10, nullptr, nullptr);
    Paint(context, [&] {
        renderer->FillRect({0, 0, 48, 16}, kInk, true);
        renderer->DrawBitmap(mask, {2, 3, 10, 10}, 0);
        renderer->DrawBitmap(shape, {14, 3, 10, 10}, 0);
        renderer->DrawBitmap(tinted, {26, 3, 10, 10}, 0);
        renderer->DrawBitmap(fill, {38, 3, 10, 10}, 0);
    });
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(context), "gdi_colorized_mask"));
}

TEST_F(GDIRendererGoldenTest, NestedClipsUnderTranslation) {
    const RCPtr<LRenderContextInfo> context = Offscreen(64, 48);
    Paint(context, [&] {
        renderer->FillRect({0, 0, 64, 48}, kPaper, true);
        CAutoClip outer(*renderer, {8.4, 6.5, 40, 30}, {8.4, 6.5, 40, 30}, nullptr);
        renderer->FillRect({-100, -100, 300, 300}, kGreen, true);
        {
            // Cut by the outer clip on the right and at the bottom.
            CAutoClip inner(*renderer, {20, 10, 40, 40}, {16, 6, 30, 30}, nullptr);
            renderer->FillRect({-100, -100, 300, 300}, kHalfBlue, true);
            renderer->DrawBitmap(brick, {-6, 4, 15, 15}, 1);
        }
        renderer->DrawRect({1, 1, 10, 10}, kRed, 1);
    });
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(context), "gdi_nested_clips"));
}

TEST_F(GDIRendererGoldenTest, TiledBackground) {
    const RCPtr<LRenderContextInfo> context = Offscreen(100, 40);
    Paint(context, [&] {
        renderer->DrawBitmap(brick, {0, 0, 25, 25}, 1);  // copies, the last ones cut
        renderer->DrawBitmap(brick, {30, 0, 70, 40}, 1); // the repeating fill
        renderer->DrawBitmap(checker, {0, 28, 25, 12}, 1);
    });
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(context), "gdi_tiled_background"));
}

TEST_F(GDIRendererGoldenTest, StrokesAndPolygons) {
    const RCPtr<LRenderContextInfo> context = Offscreen(80, 48);
    PolylineT<float> star, zigzag;
    for (const PointT<float>& point : {PointT<float>{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}})
        star.points.Add(point);
    for (const PointT<float>& point : {PointT<float>{0, 0}, {6, 10}, {12, 0}, {18, 10}})
        zigzag.points.Add(point);
    zigzag.lineWidth = 2;
    Paint(context, [&] {
        renderer->FillRect({0, 0, 80, 48}, kPaper, true);
        renderer->DrawRect({2, 2, 20, 12}, kInk, 1);
        renderer->DrawRect({26, 2, 20, 12}, kRed, 3);
        renderer->DrawLine({50, 2}, {76, 14}, kBlue, 1);
        renderer->DrawLine({50, 14}, {76, 14}, kGreen, 0.5f);
        renderer->FillPolygon(star, kRed, {2, 20}, {1, 1}, true);
        renderer->DrawPolygon(star, kInk, {26, 20}, {1, 1}, true);
        renderer->DrawPolyline(zigzag, kBlue, {50, 20}, {1, 1}, false);
        renderer->DrawLineSegments(zigzag, kGreen, {50, 34}, {1, 1}, false);
        renderer->FillPolygon(star, kHalfBlue, {0, 0}, {0.5f, 0.5f}, false);
    });
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(context), "gdi_strokes_polygons"));
}

TEST_F(GDIRendererGoldenTest, BlendOffFillsIgnoreClipAndTranslationAndStopAtTheEdge) {
    const RCPtr<LRenderContextInfo> context = Offscreen(40, 30);
    Paint(context, [&] {
        renderer->FillRect({0, 0, 40, 30}, kGreen, true);
        CAutoClip clip(*renderer, {10, 10, 10, 10}, {10, 10, 10, 10}, nullptr);
        renderer->FillRect({2, 2, 6, 6}, kClear, false);          // surface pixels, outside the clip
        renderer->FillRect({30, 20, 100, 100}, kHalfBlue, false); // running off the surface
        renderer->FillRect({-50, 25, 60, 100}, kRed, false);
        renderer->FillRect({0, 0, 100, 100}, kInk, true); // the clip holds for blended fills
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
    EXPECT_EQ(PixelOf(context, 1, 5), 0u);
    EXPECT_EQ(PixelOf(context, 12, 5), 0u);
}

} // namespace
} // namespace OV
