#include "Platform/Graphics/Png.h"
#include "tests/OVFramework/Renderer/OpenGL/GLRendererFixture.h"
#include "tests/Support/GoldenScenes.h"

#include <cstdlib>
#include <filesystem>

namespace OV {
namespace {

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

TEST_F(GLRendererGoldenTest, Scenes) {
    for (const GoldenScene& scene : kGoldenScenes) {
        const auto picture = Paint(Context(scene.width, scene.height), [&] { scene.draw(*renderer, *this); });
        EXPECT_TRUE(MatchesGdiGolden(*picture, scene.name));
    }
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
        renderer->FillRect({30 + shift.x, 20 + shift.y, 100, 100}, kSceneHalfBlue, false);
        renderer->FillRect({-50 + shift.x, 25 + shift.y, 60, 100}, kSceneRed, false);
        renderer->FillRect({0, 0, 100, 100}, kSceneInk, true);
    });
    EXPECT_TRUE(MatchesGdiGolden(*picture, "blend_off_fills", GoldenAlpha::kDropped));
}

TEST_F(GLRendererGoldenTest, CentredHalfPixelLandsWhole) {
    const auto picture = Paint(Context(15, 15), [&] { renderer->DrawBitmap(framed, {0, 0, 15, 15}, 2); });
    EXPECT_TRUE(MatchesGdiGolden(*picture, "centred_half_pixel"));
}

} // namespace
} // namespace OV
