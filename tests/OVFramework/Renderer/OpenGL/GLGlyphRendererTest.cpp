/*
 * Checks how glyph bitmaps are packed into the atlas texture that OpenGL text is drawn from, and
 * how text is measured from the cached glyphs. Some tests hand made-up bitmaps straight to a
 * cached font; the fixture's tests run FreeType on a real font and send the glyphs through a
 * processor that keeps each bitmap and passes the record on. The atlas is then compared with those
 * bitmaps pixel by pixel. The fixture has to install the measurement renderer before any font is
 * measured, and removes it afterwards.
 */
#include "OVFramework/Renderer/OpenGL/GLGlyphRenderer.h"
#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"
#include "OVFramework/Renderer/FontRenderer/FreetypeFontRenderer.h"
#include "OVFramework/Renderer/Gdi/GDIRenderer.h"
#include "tests/Support/Golden.h"
#include "tests/Support/LiberationFonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

namespace OV {
namespace {

using Bitmap = RCPtr<LPixelBuffer<unsigned char>>;

// Hands glyphs to the glyph renderer and keeps the bitmaps FreeType made.
class KeepingProcessor : public LGlyphProcessor {
public:
    explicit KeepingProcessor(LGLGlyphRenderer& glyphs) : m_glyphs(glyphs) {}
    void BeginFont(const ConstRCPtr<LFont>& font, uint32_t flags) override {
        m_glyphs.BeginFont(font, flags);
    }
    void EndFont() override { m_glyphs.EndFont(); }
    // The glyph renderer's answer goes back unchanged, so the font renderer learns what is already
    // cached and a repeated glyph leaves no new entry in the map.
    int32_t QueryGlyph(GlyphRecord& record) override { return m_glyphs.QueryGlyph(record); }
    void AddGlyph(GlyphRecord& record) override {
        // A record without a bitmap leaves no entry, so the map's size counts the characters that
        // were really rendered.
        if (record.bitmap)
            bitmaps[record.code] = record.bitmap;
        m_glyphs.AddGlyph(record);
    }
    GlyphBounds GetBounds() const override { return m_glyphs.GetBounds(); }

    // Keyed by the character code alone, not by font or size: a test that changes the font has to
    // clear the map first, or old bitmaps would be held against the new atlas.
    std::map<uint32_t, Bitmap> bitmaps;

private:
    // Not owned; the glyph renderer has to outlive this object.
    LGLGlyphRenderer& m_glyphs;
};

Bitmap Block(int32_t width, int32_t height, unsigned char value) {
    Bitmap bitmap = LPixelBuffer<unsigned char>::Create(width, height, width, nullptr);
    // The values rise by one along x and y and wrap at 256, so a copy shifted along one axis
    // doesn't match. A value of 7 gives a first row of 7, 8, 9 and a second of 8, 9, 10.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *bitmap->GetPixelAddress(x, y) = static_cast<unsigned char>(value + x + y);
    return bitmap;
}

// Every placed glyph with its border is inside the atlas, overlaps no other, and its atlas pixels equal its
// bitmap; the atlas is a power of two high.
void ExpectSoundAtlas(const LGLGlyphRenderer::LCachedFont& font, const std::map<uint32_t, Bitmap>& bitmaps) {
    const LPixelBuffer<unsigned char>* atlas = font.GetAtlas();
    // A failed ASSERT returns from this helper alone; the calling test goes on with its next line.
    ASSERT_NE(atlas, nullptr);
    const int32_t height = atlas->GetHeight();
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    EXPECT_EQ(height & (height - 1), 0) << height;
    std::vector<RectT<int32_t>> placed;
    for (const auto& [code, bitmap] : bitmaps) {
        const LGLGlyphRenderer::CachedGlyph* glyph = font.Find(code);
        ASSERT_NE(glyph, nullptr) << code;
        ASSERT_TRUE(glyph->placed) << code;
        // The atlas position is that of the bitmap's first pixel, and the border lies one pixel
        // outside it. A glyph of 10 x 6 at (1, 1) takes the box (0, 0, 12, 8).
        const RectT<int32_t> box{glyph->atlasX - 1, glyph->atlasY - 1, bitmap->GetWidth() + 2,
                                 bitmap->GetHeight() + 2};
        EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= LGLGlyphRenderer::kAtlasWidth &&
                    box.y + box.height <= height)
            << code;
        // The comparisons are strict, so boxes may touch: one that ends at x = 12 and one that
        // starts there pass, but two glyphs can't share a border.
        for (const RectT<int32_t>& other : placed)
            EXPECT_FALSE(box.x < other.x + other.width && other.x < box.x + box.width &&
                         box.y < other.y + other.height && other.y < box.y + box.height)
                << code << " overlaps a glyph before it";
        placed.push_back(box);
        for (int32_t y = 0; y < bitmap->GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap->GetWidth(); ++x)
                ASSERT_EQ(*atlas->GetPixelAddress(glyph->atlasX + x, glyph->atlasY + y),
                          *bitmap->GetPixelAddress(x, y))
                    << code << " at " << x << ", " << y;
    }
}

TEST(GLGlyphRendererAtlas, ATallGlyphOpeningARowKeepsItsRows) {
    const RCPtr<LFont> font = LFont::Create(u"Atlas", 10, 0);
    LGLGlyphRenderer::LCachedFont cached(font, nullptr);
    std::map<uint32_t, Bitmap> bitmaps;
    uint32_t code = 0;
    const auto add = [&](int32_t width, int32_t height) {
        ++code;
        // The first value differs for each of the 101 codes, even after wrapping at 256, so a
        // glyph copied to another's place is noticed.
        bitmaps[code] = Block(width, height, static_cast<unsigned char>(code * 7));
        cached.Add({code}, bitmaps[code].Get());
    };
    // A row of short glyphs, a tall one that no longer fits and opens the next row, short ones after it,
    // then a row after that.
    for (int32_t index = 0; index < 40; ++index)
        add(10, 6);
    add(30, 60);
    for (int32_t index = 0; index < 60; ++index)
        add(10, 5);
    // Codes 1 to 40 are the first short glyphs, 41 is the tall one and 42 to 101 the rest. Those
    // last 60 need 12 pixels each with their borders, 720 in all, which is more than one row
    // holds.
    ExpectSoundAtlas(cached, bitmaps);
    // Column 1 is the first one after the border, which shows that the tall glyph opened a row.
    EXPECT_EQ(cached.Find(41)->atlasX, 1);
    // The tall glyph's 60 pixel rows and at least one border row have to lie between the two tops.
    EXPECT_GE(cached.Find(101)->atlasY, cached.Find(41)->atlasY + 61);
}

TEST(GLGlyphRendererAtlas, AGlyphWiderThanARowGetsNoPlace) {
    LGLGlyphRenderer::LCachedFont cached(LFont::Create(u"Atlas", 10, 0), nullptr);
    const Bitmap wide = Block(600, 10, 1);
    // The advance is in 64ths of a pixel, as FreeType gives it: 601 * 64 = 38464 stands for 601
    // pixels.
    cached.Add({'W', 0, -10, 600, 0, 601 * 64}, wide.Get());
    const LGLGlyphRenderer::CachedGlyph* glyph = cached.Find('W');
    ASSERT_NE(glyph, nullptr);
    // The glyph is still found and keeps its metrics, so text that contains it can be measured
    // although it has no pixels in the atlas.
    EXPECT_FALSE(glyph->placed);
    EXPECT_EQ(glyph->right, 600);
    EXPECT_EQ(glyph->advanceX, 601 * 64);
    // The atlas exists even though nothing was placed, and no part of the wide bitmap may have
    // been copied into it.
    const LPixelBuffer<unsigned char>& atlas = *cached.GetAtlas();
    for (int32_t y = 0; y < atlas.GetHeight(); ++y)
        for (int32_t x = 0; x < atlas.GetWidth(); ++x)
            ASSERT_EQ(*atlas.GetPixelAddress(x, y), 0) << x << ", " << y;
}

TEST(GLGlyphRendererAtlas, QueriesWithoutAFontAskForEverything) {
    // BeginFont isn't called here: both the query and the add have to cope without a current font,
    // and neither may create one.
    LGLGlyphRenderer glyphs;
    GlyphRecord record;
    record.code = 'A';
    EXPECT_EQ(glyphs.QueryGlyph(record), 7);
    glyphs.AddGlyph(record); // nothing to add to
    EXPECT_EQ(glyphs.GetCurrentFont(), nullptr);
}

class GLGlyphRendererMeasure : public testing::Test {
protected:
    // A skip leaves SetUp early and the test body doesn't run, but TearDown still does, so it
    // resets a measurement renderer that may never have been set.
    void SetUp() override {
        if (!std::filesystem::exists(std::string(TestSupport::kLiberationFolder) +
                                     "/LiberationSans-Regular.ttf"))
            GTEST_SKIP() << "Liberation fonts are not installed";
        // Font metrics come from the application's measurement renderer.
        SetApplicationMeasurementRenderer(RCPtr<LMeasurementRenderer>(new LGDIRenderer));
        glyphs = RCPtr<LGLGlyphRenderer>(new LGLGlyphRenderer);
        keeping = RCPtr<KeepingProcessor>(new KeepingProcessor(*glyphs));
        LFreetypeFontRenderer::Environment environment;
        environment.folders = std::vector<WString>{WString(TestSupport::kLiberationFolder)};
        // The same processor is passed for both parameters, so glyphs go through it whichever of
        // the two the font renderer uses.
        fonts =
            RCPtr<LFreetypeFontRenderer>(new LFreetypeFontRenderer(keeping, keeping, std::move(environment)));
    }
    void TearDown() override { SetApplicationMeasurementRenderer(nullptr); }

    // Members are destroyed in reverse order: the font renderer goes first, then the processor,
    // and last the glyph renderer that the processor refers to.
    RCPtr<LGLGlyphRenderer> glyphs;
    RCPtr<KeepingProcessor> keeping;
    RCPtr<LFreetypeFontRenderer> fonts;
};

TEST_F(GLGlyphRendererMeasure, PrintableCharactersAtThreeSizesPackSoundly) {
    std::u16string printable;
    // These are the 94 characters from 0x21 to 0x7E; the space before them is left out because
    // each character is expected to leave a bitmap.
    for (char16_t c = 0x21; c < 0x7F; ++c)
        printable += c;
    for (const float size : {7.5f, 12.0f, 36.0f}) {
        keeping->bitmaps.clear();
        const RCPtr<LFont> font = LFont::Create(u"Arial", size, 0);
        fonts->MeasureText(WString(printable.c_str()), font);
        // The font is selected again after measuring so that GetCurrentFont reaches its cached
        // atlas.
        glyphs->BeginFont(font, LGlyphProcessor::kMeasuring);
        ASSERT_NE(glyphs->GetCurrentFont(), nullptr);
        EXPECT_EQ(keeping->bitmaps.size(), printable.size());
        ExpectSoundAtlas(*glyphs->GetCurrentFont(), keeping->bitmaps);
        // Measuring uploads nothing.
        EXPECT_EQ(glyphs->GetCurrentFont()->GetName(), 0u);
        EXPECT_TRUE(glyphs->GetCurrentFont()->HasPendingUpload());
        glyphs->EndFont();
    }
}

// The atlas of the printable characters at 12 points as a picture, coverage dark on white.
TEST_F(GLGlyphRendererMeasure, GoldenAtlas) {
    std::u16string printable;
    for (char16_t c = 0x21; c < 0x7F; ++c)
        printable += c;
    const RCPtr<LFont> font = LFont::Create(u"Arial", 12, 0);
    fonts->MeasureText(WString(printable.c_str()), font);
    glyphs->BeginFont(font, LGlyphProcessor::kMeasuring);
    ASSERT_NE(glyphs->GetCurrentFont(), nullptr);
    const LPixelBuffer<unsigned char>& atlas = *glyphs->GetCurrentFont()->GetAtlas();
    Platform::Graphics::Image picture(atlas.GetWidth(), atlas.GetHeight());
    for (int32_t y = 0; y < atlas.GetHeight(); ++y)
        for (int32_t x = 0; x < atlas.GetWidth(); ++x) {
            // Coverage is turned round: 0 becomes white and 255 black, and a coverage of 200 gives
            // 55, the pixel 0xFF373737.
            const uint32_t grey = 255u - *atlas.GetPixelAddress(x, y);
            picture.SetPixel(x, y, 0xFF000000u | grey << 16 | grey << 8 | grey);
        }
    glyphs->EndFont();
    EXPECT_TRUE(TestSupport::MatchesGolden(picture, "gl_glyph_atlas", {8, 0.005}));
}

TEST_F(GLGlyphRendererMeasure, MeasuresFromCachedGlyphsAsFromNewOnes) {
    const RCPtr<LFont> arial = LFont::Create(u"Arial", 8.25f, 0);
    const RectT<float> first = fonts->MeasureText(u"Hello", arial);
    // Emptied so that any glyph rendered by the second measurement would show up.
    keeping->bitmaps.clear();
    EXPECT_EQ(fonts->MeasureText(u"Hello", arial), first);
    EXPECT_TRUE(keeping->bitmaps.empty()); // nothing rendered again
    EXPECT_EQ(first.x, 0);
    // Heights count downwards from the baseline, so the ascent is negative. With an ascent of -10
    // and a descent of 3 the box starts at -10 and is 13 high.
    EXPECT_EQ(first.y, static_cast<float>(arial->GetAscent()));
    EXPECT_GT(first.width, 20);
    EXPECT_EQ(first.y + first.height, static_cast<float>(arial->GetDescent()));

    // A ring above the capital reaches over the ascent.
    EXPECT_LT(fonts->MeasureText(u"\u00C5", arial).y, static_cast<float>(arial->GetAscent()));
    // Glyphs far beyond 127 pixels keep their box.
    const RectT<float> large = fonts->MeasureText(u"W", LFont::Create(u"Arial", 150, 0));
    EXPECT_GT(large.width, 180);
    // -130 lies below -128, the lowest value of a signed byte, so the top edge is tested for range
    // as well as the width.
    EXPECT_LT(large.y, -130);
}

} // namespace
} // namespace OV
