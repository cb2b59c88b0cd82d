/*
 * Draws text through the OpenGL renderer and checks where the ink lands: against the measured box,
 * against the glyph bitmaps in the atlas, and against golden pictures of this back end and the 2-D
 * one. SetUp builds the renderer and makes it the one the application measures with, which
 * TearDown takes back. Tests paint into an image through DrawLine or Paint, and Ink reduces that
 * image to the rectangle of its drawn pixels. The fixture's renderer and glyphs are shared state:
 * DrawLine switches the first, MakeWithText the second.
 */
#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"
#include "OVFramework/Renderer/FontRenderer/FreetypeFontRenderer.h"
#include "OVFramework/Renderer/FontText.h"
#include "OVFramework/Renderer/Gdi/GDIRenderer.h"
#include "OVFramework/Renderer/OpenGL/GLFunctions.h"
#include "OVFramework/Renderer/OpenGL/GLGlyphRenderer.h"
#include "Platform/Graphics/Png.h"
#include "tests/OVFramework/Renderer/OpenGL/GLRendererFixture.h"
#include "tests/Support/Golden.h"
#include "tests/Support/LiberationFonts.h"

#include <climits>
#include <filesystem>

namespace OV {
namespace {

const ColorT<float> kBlack{0, 0, 0, 1}, kPaper{0.95f, 0.95f, 0.9f, 1}, kInk{0.1f, 0.1f, 0.3f, 1};
using TestSupport::kTextTolerance;

// The type-0 chain over the installed Liberation fonts: a glyph renderer drawing and measuring for a
// FreeType font renderer, the back end's renderer measuring for the application.
class GLRendererTextTest : public GLRendererFixture {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(TestSupport::kLiberationFolder) +
                                     "/LiberationSans-Regular.ttf"))
            GTEST_SKIP() << "Liberation fonts are not installed";
        GLRendererFixture::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be asked for
        // here before a renderer is built.
        if (IsSkipped())
            return;
        renderer = MakeWithText();
        SetApplicationMeasurementRenderer(renderer);
    }
    void TearDown() override {
        // GoogleTest runs TearDown after a skipped SetUp too, so this must work when no renderer
        // was ever set.
        SetApplicationMeasurementRenderer(nullptr);
        GLRendererFixture::TearDown();
    }
    RCPtr<LGLRenderer> MakeWithText() {
        // One glyph renderer is passed twice below, for drawing and for measuring, so a test can
        // look up in glyphs what a paint has cached.
        glyphs = RCPtr<LGLGlyphRenderer>(new LGLGlyphRenderer);
        LFreetypeFontRenderer::Environment environment;
        environment.folders = std::vector<WString>{WString(TestSupport::kLiberationFolder)};
        return RCPtr<LGLRenderer>(new LGLRenderer(
            RCPtr<LFontRenderer>(new LFreetypeFontRenderer(
                RCPtr<LGlyphProcessor>(glyphs), RCPtr<LGlyphProcessor>(glyphs), std::move(environment))),
            nullptr, MakeEnvironment()));
    }
    // The rectangle around every pixel of the area with a channel more than faint away from the
    // background's.
    static RectT<int32_t> Ink(const Platform::Graphics::Image& picture, RectT<int32_t> area = {},
                              uint32_t background = 0xFFFFFF, int32_t faint = 0) {
        // The default area has width 0 and stands for the whole picture.
        if (area.width == 0)
            area = {0, 0, picture.GetWidth(), picture.GetHeight()};
        // The limits start inside out, so the first pixel found sets all four. If none is found,
        // left stays above right and the result is the empty rectangle.
        int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        // The area is cut to the picture, so a band that sticks out past an edge reads no pixel
        // outside it.
        for (int32_t y = std::max(area.y, 0); y < std::min(area.y + area.height, picture.GetHeight()); ++y)
            for (int32_t x = std::max(area.x, 0); x < std::min(area.x + area.width, picture.GetWidth()); ++x)
                if (Distance(Rgb(picture, x, y), background) > faint) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    // Right and bottom lie one past the last pixel: ink in columns 3 to 5 gives
                    // left 3, right 6 and width 3.
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
        return left > right ? RectT<int32_t>{} : RectT<int32_t>{left, top, right - left, bottom - top};
    }
    std::unique_ptr<Platform::Graphics::Image> DrawLine(const RCPtr<LGLRenderer>& with, const WString& text,
                                                        const RCPtr<LFont>& font, PointT<int32_t> at) {
        // Neither Context nor Paint is told which renderer to use, so the fixture's own is
        // switched first. It stays switched after the call.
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
    // The ascent is subtracted to get down from the line's top to the baseline, so it counts as
    // negative: an ascent of -8 would put the baseline of a line at 12 at 20.
    const float baseline = static_cast<float>(at.y - arial->GetAscent());
    EXPECT_GE(static_cast<float>(ink.x), static_cast<float>(at.x) + measured.x);
    EXPECT_LE(static_cast<float>(ink.x + ink.width), static_cast<float>(at.x) + measured.x + measured.width);
    EXPECT_GE(static_cast<float>(ink.y), baseline + measured.y);
    EXPECT_LE(static_cast<float>(ink.y + ink.height), baseline + measured.y + measured.height);
    // The checks above would also pass for a speck of ink inside the box; this one asks that the
    // word fills it to within 4 pixels.
    EXPECT_GT(ink.width, measured.width - 4);
}

// Below 8 points glyphs are monochrome, their bitmaps smaller than their boxes and not always at the box's
// corner: the ink drawn is the bitmap's, where it lies from the pen.
TEST_F(GLRendererTextTest, MonochromeGlyphsDrawTheirBitmapWhereItLies) {
    const RCPtr<LFont> font = LFont::Create(u"Arial", 7.5f, 0);
    const PointT<int32_t> at{10, 12};
    for (const char16_t* text : {u"!", u"#", u"\"", u"j", u"W"}) {
        const auto picture = DrawLine(renderer, text, font, at);
        // The drawing above has put the glyph in the cache. The current font is read between
        // BeginFont and EndFont, and the bitmap is copied out before EndFont.
        glyphs->BeginFont(font, LGlyphProcessor::kMeasuring);
        const LGLGlyphRenderer::LCachedFont& cached = *glyphs->GetCurrentFont();
        const LGLGlyphRenderer::CachedGlyph* glyph = cached.Find(text[0]);
        ASSERT_TRUE(glyph && glyph->placed);
        // The bitmap's ink in the atlas, moved to the pen (after a negative bearing) on the baseline.
        const LPixelBuffer<unsigned char>& atlas = *cached.GetAtlas();
        // Any set atlas byte becomes black on white, so Ink can measure the copy with the same
        // default background as the drawn picture.
        Platform::Graphics::Image bitmap(glyph->bitmapWidth, glyph->bitmapHeight);
        for (int32_t y = 0; y < glyph->bitmapHeight; ++y)
            for (int32_t x = 0; x < glyph->bitmapWidth; ++x)
                bitmap.SetPixel(x, y,
                                *atlas.GetPixelAddress(glyph->atlasX + x, glyph->atlasY + y) != 0
                                    ? 0xFF000000u
                                    : 0xFFFFFFFFu);
        glyphs->EndFont();
        const RectT<int32_t> ink = Ink(bitmap);
        ASSERT_GT(ink.width, 0);
        // A glyph reaching left of the pen pushes the pen right by that much: a left of -2 gives
        // 12, a left of 1 leaves it at 10.
        const int32_t penX = at.x + std::max(-glyph->left, 0);
        const int32_t baseline = at.y - font->GetAscent();
        EXPECT_EQ(Ink(*picture), (RectT<int32_t>{penX + glyph->bitmapLeft + ink.x,
                                                 baseline + glyph->bitmapTop + ink.y, ink.width, ink.height}))
            << static_cast<int>(text[0]);
    }
}

TEST_F(GLRendererTextTest, ASecondType0RendererDrawsAfterTheFirstIsReleased) {
    const RCPtr<LFont> arial = LFont::Create(u"Arial", 10, LFont::kBold);
    RCPtr<LGLRenderer> second = MakeWithText();
    const auto before = DrawLine(second, u"Text", arial, {5, 5});
    // DrawLine has already switched the fixture's renderer to the second one, so this replaces the
    // first in the other place where SetUp put it.
    SetApplicationMeasurementRenderer(second);
    contexts.clear();
    RCPtr<LGLRenderer> first = renderer;
    renderer = nullptr;
    first = nullptr;
    const auto after = DrawLine(second, u"Text", arial, {5, 5});
    // Two blank pictures would have equal ink, so the width is checked before the comparison.
    EXPECT_GT(Ink(*after).width, 10);
    EXPECT_EQ(Ink(*after), Ink(*before));
}

TEST_F(GLRendererTextTest, FontsEvictedWhileMeasuringLeaveTheirTexturesForTheNextPaint) {
    const RCPtr<LFont> arial = LFont::Create(u"Arial", 9, 0);
    // Drawing, unlike measuring alone, needs the glyph on the GL side, so the font has a texture
    // name to read afterwards.
    DrawLine(renderer, u"A", arial, {5, 5});
    glyphs->BeginFont(arial, LGlyphProcessor::kMeasuring);
    const GLuint name = glyphs->GetCurrentFont()->GetName();
    glyphs->EndFont();
    // Zero names no texture and glIsTexture denies it, so without this check the expectation at
    // the end could pass with nothing tested.
    ASSERT_NE(name, 0u);
    // Sixteen other fonts, measured outside painting, push the first out.
    for (int32_t size = 10; size < 26; ++size)
        renderer->MeasureText(u"A", LFont::Create(u"Arial", static_cast<float>(size), 0));
    const RCPtr<LRenderContextInfo> context = Context(20, 20);
    // The evicted texture has to be gone as soon as the next paint starts. glIsTexture needs a
    // current GL context, so it is asked before RenderFinish.
    renderer->RenderStart(context);
    EXPECT_FALSE(glIsTexture(name));
    renderer->RenderFinish(context);
}

TEST_F(GLRendererTextTest, GoldenLines) {
    struct Line {
        const char16_t* text;
        float size;
        int32_t style;
    };
    const Line lines[] = {{u"Regular: firmware 1.0.4", 8.25f, 0},
                          {u"Bold: device ready", 8.25f, LFont::kBold},
                          {u"Italic: press Update", 8.25f, LFont::kItalic},
                          {u"Small 7.5: KD25 keyboard", 7.5f, 0}};
    const RCPtr<LRenderContextInfo> context = Context(150, 64);
    const auto picture = Paint(context, [&] {
        renderer->FillRect({0, 0, 150, 64}, kPaper, true);
        int32_t top = 3;
        for (const Line& line : lines) {
            renderer->DrawText(line.text, LFont::Create(u"Liberation Sans", line.size, line.style), {4, top},
                               kInk);
            top += 15;
        }
    });
    EXPECT_TRUE(TestSupport::MatchesGolden(*picture, "gl_text_lines", kTextTolerance));
}

// The 2-D back end's wrapped label, its lines broken by that back end's measures and drawn by this one: each
// line's ink lies where the 2-D golden has it. This back end puts a line's top at its position and has no
// leading margin; the other puts the top one pixel higher and starts after a margin.
TEST_F(GLRendererTextTest, WrappedLabelLinesLieWhereThe2DBackEndDrawsThem) {
    // This has to come before Layout, which breaks the lines by the application's measures. The
    // drawing below still goes through the fixture's OpenGL renderer.
    SetApplicationMeasurementRenderer(RCPtr<LMeasurementRenderer>(new LGDIRenderer));
    const RCPtr<LFontText> label = LFontText::Create();
    label->SetText(u"Connect the KD25 keyboard, then press Update to send the new firmware.");
    label->SetFont(LFont::Create(u"Arial", 8.25f, 0));
    label->SetWrap(true);
    label->SetAlignment(0.5f, 0.5f);
    label->SetBox(140, 70);
    const int32_t count = label->Layout();
    // A single line would leave the breaking and the line spacing untested.
    ASSERT_GT(count, 1);
    const auto picture = Paint(Context(160, 90), [&] {
        renderer->FillRect({0, 0, 160, 90}, kPaper, true);
        // The frame runs one pixel outside the 140 by 70 label box, whose corner is at 10, 10.
        renderer->DrawRect({9, 9, 142, 72}, kInk, 1);
        for (int32_t line = 0; line < count; ++line) {
            const RectT<float> rect = label->GetLineRect(line);
            renderer->DrawText(label->GetLine(line), label->GetFont(),
                               {10 + RoundToLong(rect.x), 10 + RoundToLong(rect.y)}, kInk);
        }
    });
    const auto golden = Platform::Graphics::DecodePngFile(std::string(OV_SOURCE_DIR) +
                                                          "/tests/golden/gdi_text_wrapped_label.png");
    ASSERT_NE(golden, nullptr);
    // One paper colour serves as the background for both pictures, so the two may differ by no
    // more than 1 at this pixel.
    const uint32_t paper = Rgb(*golden, 20, 12);
    ASSERT_LE(Distance(Rgb(*picture, 20, 12), paper), 1);
    for (int32_t line = 0; line < count; ++line) {
        // The line's rows inside the frame, from a row above its top.
        const RectT<float> rect = label->GetLineRect(line);
        // The extra row above is matched by one more in height, so the bottom stays put: a line at
        // 20 with height 13 gives rows 29 to 42. Columns 11 to 148 keep the frame's sides out of
        // the ink.
        const RectT<int32_t> band{11, 10 + RoundToLong(rect.y) - 1, 138, RoundToLong(rect.height) + 1};
        // Pixels within 24 of the paper are passed over, so the faint edges of smoothed glyphs do
        // not widen either rectangle.
        const RectT<int32_t> drawn = Ink(*picture, band, paper, 24), expected = Ink(*golden, band, paper, 24);
        // Without ink in the golden there would be no edges to compare with.
        ASSERT_GT(expected.width, 0) << line;
        // All four edges are compared, each with 2 pixels of room for the differing top and
        // margin.
        EXPECT_NEAR(drawn.x, expected.x, 2) << line;
        EXPECT_NEAR(drawn.y, expected.y, 2) << line;
        EXPECT_NEAR(drawn.x + drawn.width, expected.x + expected.width, 2) << line;
        EXPECT_NEAR(drawn.y + drawn.height, expected.y + expected.height, 2) << line;
    }
    // A failed ASSERT has already left the test, so the picture is written after failed EXPECTs,
    // to be held against the golden.
    if (HasFailure()) {
        const std::filesystem::path folder = std::filesystem::path(OV_BINARY_DIR) / "golden";
        std::filesystem::create_directories(folder);
        Platform::Graphics::WritePngFile(*picture, (folder / "gl_text_wrapped_label.actual.png").string());
    }
}

} // namespace
} // namespace OV
