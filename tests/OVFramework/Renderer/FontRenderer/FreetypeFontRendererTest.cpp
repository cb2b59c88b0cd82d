/*
 * Exercises a FreeType-backed font renderer against the installed Liberation and DejaVu files:
 * metrics, family substitution, glyph bitmaps, pen positions, UTF-16 reading, the width limit and
 * the lifetime of the font families. The fixture makes a renderer from the two font folders, and a
 * recording processor stands at the receiving end of RenderString to keep the codes and glyph
 * records it is handed. The family table behind LFontFileInfo is static and shared by the
 * renderers alive at the time, so tests that look at it depend on which renderers still exist.
 */
#include "OVFramework/Renderer/FontRenderer/FreetypeFontRenderer.h"
#include "tests/Support/ErrorText.h"
#include "tests/Support/LiberationFonts.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace OV {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu";

// Takes every glyph as new and keeps what it is given.
class RecordingProcessor : public LGlyphProcessor {
public:
    void BeginFont(const ConstRCPtr<LFont>&, uint32_t) override { ++fonts; }
    void EndFont() override {}
    // Setting all three flags for each glyph makes the renderer load, measure and rasterise it, so
    // the records kept by AddGlyph carry a box, an advance and a bitmap.
    int32_t QueryGlyph(GlyphRecord& record) override {
        queried.push_back(record.code);
        return kLoad | kMeasure | kRender;
    }
    void AddGlyph(GlyphRecord& record) override { glyphs.push_back(record); }
    GlyphBounds GetBounds() const override { return {}; }

    int32_t fonts = 0;
    std::vector<uint32_t> queried;
    std::vector<GlyphRecord> glyphs;
};

class FreetypeFontRendererTest : public testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so no test reaches the null renderer this
    // leaves behind.
    void SetUp() override {
        if (!std::filesystem::exists(std::string(TestSupport::kLiberationFolder) +
                                     "/LiberationSans-Regular.ttf") ||
            !std::filesystem::exists(std::string(kDejaVu) + "/DejaVuSans.ttf"))
            GTEST_SKIP() << "Liberation or DejaVu fonts are not installed";
        renderer = Make({WString(TestSupport::kLiberationFolder), WString(kDejaVu)});
    }

    // The default font name is DejaVu Sans, which differs from the Liberation Sans expected for
    // Arial, so a fall back to the default cannot pass for the substitution. An empty folder list
    // gives a renderer that scans nothing itself.
    static RCPtr<LFreetypeFontRenderer> Make(std::vector<WString> folders) {
        LFreetypeFontRenderer::Environment environment;
        environment.folders = std::move(folders);
        environment.defaultFontName = [] {
            return WString(u"DejaVu Sans");
        };
        return RCPtr<LFreetypeFontRenderer>(
            new LFreetypeFontRenderer(nullptr, nullptr, std::move(environment)));
    }
    // A maximum width of 0 sets no limit. The records are returned by value because the processor
    // ends with this call.
    std::vector<GlyphRecord> Glyphs(const WString& text, const char16_t* face, float size,
                                    int32_t maximumWidth = 0) {
        RecordingProcessor processor;
        renderer->RenderString(text, LFont::Create(face, size, 0), processor, 0, maximumWidth,
                               LGlyphProcessor::kMeasuring);
        return processor.glyphs;
    }

    RCPtr<LFreetypeFontRenderer> renderer;
};

TEST_F(FreetypeFontRendererTest, ArialIsLiberationSansWithItsMetrics) {
    const RCPtr<LFont> arial = LFont::Create(u"Arial", 8.25f, 0);
    int32_t lineHeight = 0, ascent = 0, descent = 0;
    ASSERT_EQ(renderer->GetFontMetrics(arial, lineHeight, ascent, descent), S_OK);
    // The ascent is negative because y grows downwards from the baseline: 10 pixels above it and 3
    // below make the line height of 13.
    EXPECT_EQ(std::vector<int32_t>({lineHeight, ascent, descent}), std::vector<int32_t>({13, -10, 3}));
    // The font is mapped to its family now: no fallback is needed again.
    const LFontFileInfo::Face face = LFontFileInfo::GetFace(LFontFileInfo::GetFileID(arial, {}));
    EXPECT_EQ(std::filesystem::path(face.path.ToUTF8().GetBuffer()).filename(), "LiberationSans-Regular.ttf");
}

TEST_F(FreetypeFontRendererTest, TheFirstFamilysRegularFaceOpens) {
    // Face id 0: the first family found, regular.
    const WString first = (*LFontFileInfo::GetFamilies().GetItem(0))->GetFamilyName();
    const RCPtr<LFont> font = LFont::Create(first, 10, 0);
    // Id 0 is a real face here, so it must not be taken for a failed lookup.
    ASSERT_EQ(LFontFileInfo::GetFileID(font, {}), 0);
    int32_t lineHeight = 0, ascent = 0, descent = 0;
    EXPECT_EQ(renderer->GetFontMetrics(font, lineHeight, ascent, descent), S_OK);
    EXPECT_GT(lineHeight, 0);
}

// No size in FreeType's units can be had for these: the font has no metrics and no glyphs.
TEST_F(FreetypeFontRendererTest, AFontOfASizeNoRendererDrawsHasNoMetricsAndNoGlyphs) {
    // Not-a-number, both infinities, zero, a negative size and finite sizes that are too large
    // must fail alike, without reaching the processor.
    for (const float size : {NAN, INFINITY, -INFINITY, 0.0f, -8.0f, 49152.0f, 1e8f, 3e38f}) {
        const RCPtr<LFont> font = LFont::Create(u"Arial", size, 0);
        int32_t lineHeight = -1, ascent = -1, descent = -1;
        EXPECT_EQ(renderer->GetFontMetrics(font, lineHeight, ascent, descent), E_FAIL) << size;
        RecordingProcessor processor;
        // The result counts the characters consumed, so 0 means that the text was not begun;
        // BeginFont must not have been called either.
        EXPECT_EQ(renderer->RenderString(u"Ready", font, processor, 0, 0, LGlyphProcessor::kMeasuring), 0)
            << size;
        EXPECT_EQ(processor.fonts, 0) << size;
        EXPECT_TRUE(processor.glyphs.empty()) << size;
    }
}

TEST_F(FreetypeFontRendererTest, SmallSizesRenderMonochromeLargerOnesGrey) {
    for (const float size : {7.5f, 8.0f}) {
        // Gathered over all three glyphs: a single coverage value strictly between 0 and 255 is
        // enough to call the size grey.
        bool grey = false;
        for (const GlyphRecord& glyph : Glyphs(u"Hag", u"Arial", size)) {
            ASSERT_TRUE(glyph.bitmap);
            const LPixelBuffer<unsigned char>& bitmap = *glyph.bitmap;
            // The bitmap lies within the box.
            EXPECT_GE(glyph.bitmapLeft, glyph.left);
            // The right and bottom edges are exclusive, so the bitmap may end exactly on them.
            EXPECT_LE(glyph.bitmapLeft + bitmap.GetWidth(), glyph.right);
            EXPECT_GE(glyph.bitmapTop, glyph.top);
            EXPECT_LE(glyph.bitmapTop + bitmap.GetHeight(), glyph.bottom);
            for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
                for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                    grey =
                        grey || (*bitmap.GetPixelAddress(x, y) != 0 && *bitmap.GetPixelAddress(x, y) != 255);
        }
        // The boundary size belongs to the grey side: 7.5 must give only 0 and 255, while 8.0 must
        // give at least one value between.
        EXPECT_EQ(grey, size >= 8.0f) << size;
    }
}

TEST_F(FreetypeFontRendererTest, PenStartsAtANegativeBearingAndKerns) {
    const std::vector<GlyphRecord> j = Glyphs(u"j", u"Arial", 8.25f);
    ASSERT_EQ(j.size(), 1u);
    ASSERT_LT(j[0].left, 0);
    // The pen moves right by the amount the glyph reaches left of its origin, so its leftmost
    // pixel lands at 0: a left of -1 gives a pen of 1.
    EXPECT_EQ(j[0].penX, static_cast<float>(-j[0].left));

    const std::vector<GlyphRecord> to = Glyphs(u"To", u"Arial", 8.25f);
    ASSERT_EQ(to.size(), 2u);
    // Advances are in 64ths of a pixel. An advance of 448 would be 7 pixels, and the kerning of
    // this pair pulls the second pen back by one, to 6.
    EXPECT_EQ(to[1].penX, static_cast<float>(to[0].advanceX) / 64 - 1);
}

TEST_F(FreetypeFontRendererTest, TextIsReadByCodePoints) {
    RecordingProcessor processor;
    // The literal is split because "c" is a hexadecimal digit and would be read into the escape
    // before it. The result counts UTF-16 units, not code points: 1 + 2 + 1 + 1 + 1 = 6.
    EXPECT_EQ(renderer->RenderString(u"a\U0001D400b\xD800"
                                     u"c",
                                     LFont::Create(u"DejaVu Sans", 10, 0), processor, 0, 0,
                                     LGlyphProcessor::kMeasuring),
              6);
    // The surrogate pair is queried as one code, and the lone high surrogate as the replacement
    // character U+FFFD.
    EXPECT_EQ(processor.queried, (std::vector<uint32_t>{'a', 0x1D400, 'b', 0xFFFD, 'c'}));
    std::vector<int32_t> indexes;
    for (const GlyphRecord& glyph : processor.glyphs)
        indexes.push_back(glyph.index);
    EXPECT_EQ(indexes.front(), 0);
    // Indexes are UTF-16 offsets: the pair takes units 1 and 2, which puts the fifth glyph at 5
    // rather than 4.
    EXPECT_EQ(indexes.back(), 5);
}

TEST_F(FreetypeFontRendererTest, APositiveMaximumWidthStopsBeforeTheCharacterPassingIt) {
    const std::vector<GlyphRecord> all = Glyphs(u"HHHH", u"Arial", 8.25f);
    ASSERT_EQ(all.size(), 4u);
    const auto advance = all[0].advanceX / 64;
    // Text may fill the limit exactly. A third character would end at three advances, so one pixel
    // more than two advances still gives two.
    EXPECT_EQ(Glyphs(u"HHHH", u"Arial", 8.25f, 2 * advance).size(), 2u);
    EXPECT_EQ(Glyphs(u"HHHH", u"Arial", 8.25f, 2 * advance + 1).size(), 2u);
    EXPECT_EQ(Glyphs(u"HHHH", u"Arial", 8.25f, 3 * advance).size(), 3u);
}

TEST_F(FreetypeFontRendererTest, RenderersShareTheProgramsFonts) {
    RCPtr<LFreetypeFontRenderer> second = Make({});
    // Made by the first: the second's empty folder list scanned nothing.
    const uint32_t families = LFontFileInfo::GetFamilies().GetCount();
    EXPECT_GT(families, 0u);
    // The second renderer alone must now keep the families alive, although it did not load them.
    renderer = nullptr;
    EXPECT_EQ(LFontFileInfo::GetFamilies().GetCount(), families);
    int32_t lineHeight = 0, ascent = 0, descent = 0;
    EXPECT_EQ(second->GetFontMetrics(LFont::Create(u"Arial", 8.25f, 0), lineHeight, ascent, descent), S_OK);
    // With the last renderer gone the table empties, which is why the fixture's own renderer had
    // to be released first.
    second = nullptr;
    EXPECT_EQ(LFontFileInfo::GetFamilies().GetCount(), 0u);

    // Without families no name is served.
    second = Make({});
    // The whole message is compared, including its place suffix, so a change to any part of the
    // raised text fails here.
    EXPECT_EQ(
        TestSupport::ErrorOf(
            [&] { second->GetFontMetrics(LFont::Create(u"Arial", 8.25f, 0), lineHeight, ascent, descent); }),
        "Runtime Error : OV::LFontFileInfo::GetFileID : Renderer\\FontRenderer\\FontFileInfo : Line 464");
}

} // namespace
} // namespace OV
