#include "Platform/Graphics/Png.h"
#include "tests/OVFramework/Renderer/OpenGL/GLRendererFixture.h"

#include <cstdlib>
#include <filesystem>

namespace OV {
namespace {

const ColorT<float> kPaper{0.95f, 0.95f, 0.9f, 1}, kInk{0.1f, 0.1f, 0.3f, 1}, kRed{1, 0, 0, 1},
    kGreen{0, 0.6f, 0, 1}, kBlue{0, 0, 1, 1}, kHalfBlue{0, 0, 1, 0.5f};

// A window shows colours over black and no alpha: the golden's pixels are taken over black.
uint32_t OverBlack(uint32_t argb) {
    const uint32_t alpha = argb >> 24;
    uint32_t rgb = 0;
    for (const int shift : {16, 8, 0})
        rgb |= (((argb >> shift) & 255) * alpha + 127) / 255 << shift;
    return rgb;
}

// How the golden's alpha is read: drawn over the black a window shows, or dropped where the pixels were set
// as they are.
enum class GoldenAlpha { kOverBlack, kDropped };

// Held against the 2-D back end's golden of the scene, which is only read: red, green and blue within 2
// where the golden's 3 x 3 neighbourhood is of one colour (edges, smoothed lines and stretched pixels are
// not compared), at most 1 % of those beyond. A mismatch leaves the picture and a diff in the build folder.
testing::AssertionResult MatchesGdiGolden(const Platform::Graphics::Image& picture, const std::string& name,
                                          GoldenAlpha alpha = GoldenAlpha::kOverBlack) {
    const auto golden =
        Platform::Graphics::DecodePngFile(std::string(OV_SOURCE_DIR) + "/tests/golden/gdi_" + name + ".png");
    if (!golden)
        return testing::AssertionFailure() << "no golden gdi_" << name;
    if (golden->GetWidth() != picture.GetWidth() || golden->GetHeight() != picture.GetHeight())
        return testing::AssertionFailure() << "size differs from gdi_" << name;
    const int32_t width = golden->GetWidth(), height = golden->GetHeight();
    const auto expected = [&](int32_t x, int32_t y) {
        const uint32_t pixel = golden->GetPixels()[y * width + x];
        return alpha == GoldenAlpha::kOverBlack ? OverBlack(pixel) : pixel & 0xFFFFFF;
    };
    Platform::Graphics::Image diff(width, height);
    int32_t compared = 0, beyond = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bool uniform = true;
            for (int32_t dy = -1; dy <= 1 && uniform; ++dy)
                for (int32_t dx = -1; dx <= 1 && uniform; ++dx) {
                    const int32_t nx = std::clamp(x + dx, 0, width - 1),
                                  ny = std::clamp(y + dy, 0, height - 1);
                    uniform = expected(nx, ny) == expected(x, y);
                }
            const uint32_t actual = picture.GetPixels()[y * width + x] & 0xFFFFFF;
            diff.SetPixel(x, y, 0x40000000 | expected(x, y));
            if (!uniform)
                continue;
            ++compared;
            if (GLRendererFixture::Distance(actual, expected(x, y)) > 2) {
                ++beyond;
                diff.SetPixel(x, y, 0xFFFF0000);
            }
        }
    }
    if (beyond * 100 <= compared)
        return testing::AssertionSuccess();
    const std::filesystem::path folder = std::filesystem::path(OV_BINARY_DIR) / "golden";
    std::filesystem::create_directories(folder);
    Platform::Graphics::WritePngFile(picture, (folder / ("gl_" + name + ".actual.png")).string());
    Platform::Graphics::WritePngFile(diff, (folder / ("gl_" + name + ".diff.png")).string());
    return testing::AssertionFailure() << beyond << " of " << compared << " compared pixels differ from gdi_"
                                       << name << "; see " << folder.string();
}

using GLRendererGoldenTest = GLRendererFixture;

TEST_F(GLRendererGoldenTest, Sprites) {
    const auto picture = Paint(Context(96, 48), [&] {
        renderer->FillRect({0, 0, 96, 48}, kPaper, true);
        renderer->DrawBitmap(framed, {2, 2, 10, 10}, 0);
        renderer->DrawBitmap(checker, {14, 2, 10, 10}, 1);
        renderer->DrawBitmap(mask, {26, 2, 10, 10}, 2);
        renderer->DrawBitmap(framed->CreateSubBitmap(3, 3, 4, 4), {40, 2, 4, 4}, 0);
        renderer->DrawBitmap(framed, {48, 2, 20, 20}, 0);
        renderer->DrawBitmap(checker, {72, 2, 15, 7}, 0);
        renderer->DrawBitmap(strip, {2, 26, 80, 20}, 0);
    });
    EXPECT_TRUE(MatchesGdiGolden(*picture, "sprites"));
}

TEST_F(GLRendererGoldenTest, ColorizedMask) {
    RCPtr<LColorizer> orange = LColorizer::Create();
    orange->color = {1, 0.5f, 0, 1};
    const RCPtr<LBitmap> shape = LBitmap::CreatePartBitmap(orange, 0.8f, 10, 10, nullptr, mask);
    const RCPtr<LBitmap> tinted = LBitmap::CreatePartBitmap(orange, 0.5f, 10, 10, framed, nullptr);
    const RCPtr<LBitmap> fill = LBitmap::CreatePartBitmap(orange, 0.5f, 10, 10, nullptr, nullptr);
    const auto picture = Paint(Context(48, 16), [&] {
        renderer->FillRect({0, 0, 48, 16}, kInk, true);
        renderer->DrawBitmap(mask, {2, 3, 10, 10}, 0);
        renderer->DrawBitmap(shape, {14, 3, 10, 10}, 0);
        renderer->DrawBitmap(tinted, {26, 3, 10, 10}, 0);
        renderer->DrawBitmap(fill, {38, 3, 10, 10}, 0);
    });
    EXPECT_TRUE(MatchesGdiGolden(*picture, "colorized_mask"));
}

TEST_F(GLRendererGoldenTest, NestedClipsUnderTranslation) {
    const auto picture = Paint(Context(64, 48), [&] {
        renderer->FillRect({0, 0, 64, 48}, kPaper, true);
        CAutoClip outer(*renderer, {8.4, 6.5, 40, 30}, {8.4, 6.5, 40, 30}, nullptr);
        renderer->FillRect({-100, -100, 300, 300}, kGreen, true);
        {
            CAutoClip inner(*renderer, {20, 10, 40, 40}, {16, 6, 30, 30}, nullptr);
            renderer->FillRect({-100, -100, 300, 300}, kHalfBlue, true);
            renderer->DrawBitmap(brick, {-6, 4, 15, 15}, 1);
        }
        renderer->DrawRect({1, 1, 10, 10}, kRed, 1);
    });
    EXPECT_TRUE(MatchesGdiGolden(*picture, "nested_clips"));
}

TEST_F(GLRendererGoldenTest, TiledBackground) {
    const auto picture = Paint(Context(100, 40), [&] {
        renderer->DrawBitmap(brick, {0, 0, 25, 25}, 1);
        renderer->DrawBitmap(brick, {30, 0, 70, 40}, 1);
        renderer->DrawBitmap(checker, {0, 28, 25, 12}, 1);
    });
    EXPECT_TRUE(MatchesGdiGolden(*picture, "tiled_background"));
}

TEST_F(GLRendererGoldenTest, StrokesAndPolygons) {
    PolylineT<float> star, zigzag;
    for (const PointT<float>& point : {PointT<float>{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}})
        star.points.Add(point);
    for (const PointT<float>& point : {PointT<float>{0, 0}, {6, 10}, {12, 0}, {18, 10}})
        zigzag.points.Add(point);
    zigzag.lineWidth = 2;
    const auto picture = Paint(Context(80, 48), [&] {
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
    EXPECT_TRUE(MatchesGdiGolden(*picture, "strokes_polygons"));
}

// Fills without blending are placed at the translation here, where the 2-D back end takes surface pixels:
// the scene's are moved back by the clip's translation. They set the colour as it is, alpha too, which a
// window does not keep: the golden's colours are compared without their alpha.
TEST_F(GLRendererGoldenTest, BlendOffFillsIgnoreTheClipAndStopAtTheEdge) {
    const PointT<int32_t> shift{-10, -10};
    const auto picture = Paint(Context(40, 30), [&] {
        renderer->FillRect({0, 0, 40, 30}, {0, 0.6f, 0, 1}, true);
        CAutoClip clip(*renderer, {10, 10, 10, 10}, {10, 10, 10, 10}, nullptr);
        renderer->FillRect({2 + shift.x, 2 + shift.y, 6, 6}, {0, 0, 0, 0}, false);
        renderer->FillRect({30 + shift.x, 20 + shift.y, 100, 100}, kHalfBlue, false);
        renderer->FillRect({-50 + shift.x, 25 + shift.y, 60, 100}, kRed, false);
        renderer->FillRect({0, 0, 100, 100}, kInk, true);
    });
    EXPECT_TRUE(MatchesGdiGolden(*picture, "blend_off_fills", GoldenAlpha::kDropped));
}

TEST_F(GLRendererGoldenTest, CentredHalfPixelLandsWhole) {
    const auto picture = Paint(Context(15, 15), [&] { renderer->DrawBitmap(framed, {0, 0, 15, 15}, 2); });
    EXPECT_TRUE(MatchesGdiGolden(*picture, "centred_half_pixel"));
}

} // namespace
} // namespace OV
