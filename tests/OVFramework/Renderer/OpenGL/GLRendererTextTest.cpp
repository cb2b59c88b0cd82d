#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"
#include "OVFramework/Renderer/FontRenderer/FreetypeFontRenderer.h"
#include "OVFramework/Renderer/OpenGL/GLGlyphRenderer.h"
#include "tests/OVFramework/Renderer/OpenGL/GLRendererFixture.h"

#include <GL/gl.h>

#include <climits>
#include <filesystem>

namespace OV {
namespace {

constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation2";
const ColorT<float> kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

// The type-0 chain over the installed Liberation fonts: a glyph renderer drawing and measuring for a
// FreeType font renderer, the back end's renderer measuring for the application.
class GLRendererTextTest : public GLRendererFixture {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(kLiberation) + "/LiberationSans-Regular.ttf"))
            GTEST_SKIP() << "Liberation fonts are not installed";
        GLRendererFixture::SetUp();
        if (IsSkipped())
            return;
        renderer = MakeWithText();
        SetApplicationMeasurementRenderer(renderer);
    }
    void TearDown() override {
        SetApplicationMeasurementRenderer(nullptr);
        GLRendererFixture::TearDown();
    }
    RCPtr<LGLRenderer> MakeWithText() {
        glyphs = RCPtr<LGLGlyphRenderer>(new LGLGlyphRenderer);
        LFreetypeFontRenderer::Environment environment;
        environment.folders = std::vector<WString>{WString(kLiberation)};
        return RCPtr<LGLRenderer>(new LGLRenderer(
            RCPtr<LFontRenderer>(new LFreetypeFontRenderer(
                RCPtr<LGlyphProcessor>(glyphs), RCPtr<LGlyphProcessor>(glyphs), std::move(environment))),
            nullptr, MakeEnvironment()));
    }
    // The rectangle around every pixel that is not white.
    static RectT<int32_t> Ink(const Platform::Graphics::Image& picture) {
        int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (int32_t y = 0; y < picture.GetHeight(); ++y)
            for (int32_t x = 0; x < picture.GetWidth(); ++x)
                if (Rgb(picture, x, y) != 0xFFFFFF) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        return left > right ? RectT<int32_t>{} : RectT<int32_t>{left, top, right - left, bottom - top};
    }
    std::unique_ptr<Platform::Graphics::Image> DrawLine(const RCPtr<LGLRenderer>& with, const WString& text,
                                                        const RCPtr<LFont>& font, PointT<int32_t> at) {
        renderer = with;
        const RCPtr<LRenderContextInfo> context = Context(120, 40);
        return Paint(context, [&] {
            with->FillRect({0, 0, 120, 40}, kWhite, true);
            with->DrawText(text, font, at, kBlack);
        });
    }

    // The glyph renderer of the last renderer made.
    RCPtr<LGLGlyphRenderer> glyphs;
};

TEST_F(GLRendererTextTest, DrawnInkLiesWithinTheMeasuredBox) {
    const RCPtr<LFont> arial = LFont::Create(u"Arial", 8.25f, 0);
    const PointT<int32_t> at{10, 12};
    const auto picture = DrawLine(renderer, u"Hello", arial, at);
    const RectT<int32_t> ink = Ink(*picture);
    ASSERT_GT(ink.width, 0);
    // Measured from the baseline; the line's top lies at the position.
    const RectT<float> measured = renderer->MeasureText(u"Hello", arial);
    const float baseline = static_cast<float>(at.y - arial->GetAscent());
    EXPECT_GE(static_cast<float>(ink.x), static_cast<float>(at.x) + measured.x);
    EXPECT_LE(static_cast<float>(ink.x + ink.width), static_cast<float>(at.x) + measured.x + measured.width);
    EXPECT_GE(static_cast<float>(ink.y), baseline + measured.y);
    EXPECT_LE(static_cast<float>(ink.y + ink.height), baseline + measured.y + measured.height);
    EXPECT_GT(ink.width, measured.width - 4);
}

TEST_F(GLRendererTextTest, ASecondType0RendererDrawsAfterTheFirstIsReleased) {
    const RCPtr<LFont> arial = LFont::Create(u"Arial", 10, LFont::kBold);
    RCPtr<LGLRenderer> second = MakeWithText();
    const auto before = DrawLine(second, u"Text", arial, {5, 5});
    SetApplicationMeasurementRenderer(second);
    contexts.clear();
    RCPtr<LGLRenderer> first = renderer;
    renderer = nullptr;
    first = nullptr;
    const auto after = DrawLine(second, u"Text", arial, {5, 5});
    EXPECT_GT(Ink(*after).width, 10);
    EXPECT_EQ(Ink(*after), Ink(*before));
}

TEST_F(GLRendererTextTest, FontsEvictedWhileMeasuringLeaveTheirTexturesForTheNextPaint) {
    const RCPtr<LFont> arial = LFont::Create(u"Arial", 9, 0);
    DrawLine(renderer, u"A", arial, {5, 5});
    glyphs->BeginFont(arial, LGlyphProcessor::kMeasuring);
    const GLuint name = glyphs->GetCurrentFont()->GetName();
    glyphs->EndFont();
    ASSERT_NE(name, 0u);
    // Sixteen other fonts, measured outside painting, push the first out.
    for (int32_t size = 10; size < 26; ++size)
        renderer->MeasureText(u"A", LFont::Create(u"Arial", static_cast<float>(size), 0));
    const RCPtr<LRenderContextInfo> context = Context(20, 20);
    renderer->RenderStart(context);
    EXPECT_FALSE(glIsTexture(name));
    renderer->RenderFinish(context);
}

} // namespace
} // namespace OV
