/*
 * Checks how LGDIRenderer measures and draws text, with a resolver that answers each font request
 * with one known file, so that expected numbers can be worked out from that font's tables. The
 * measuring tests need no drawing surface: they compare GetFontMetrics and MeasureText with
 * hand-computed values or with a separate TextEngine opened on the same file. The pixel tests
 * paint into an offscreen context, take its picture and look at the alpha of its pixels, or
 * compare the whole picture with a stored golden image. A counter passed to the resolver shows
 * when the renderer looks up a font at all.
 */
#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"
#include "OVFramework/Renderer/FontText.h"
#include "Platform/Graphics/TextEngine.h"
#include "tests/OVFramework/Renderer/Gdi/GDIRendererFixture.h"
#include "tests/Support/FakeMeasurer.h"
#include "tests/Support/Golden.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>

namespace OV {
namespace {

// The expected metrics and the baseline further down are computed from the tables of this font, so
// another file at this path would need new numbers.
constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const ColorT<float> kPaper{0.95f, 0.95f, 0.9f, 1}, kInk{0.1f, 0.1f, 0.3f, 1}, kBlack{0, 0, 0, 1};

// Every family is the one file, faked in the style asked for.
Platform::Graphics::FontResolver FileResolver(const char* path, int* calls = nullptr) {
    // Both pointers are captured as they are, so the path and the counter must outlive the
    // renderer that holds the resolver. The tests declare the counter before the renderer, which
    // is therefore destroyed first.
    return [path, calls](const std::string&, bool bold, bool italic) {
        if (calls)
            ++*calls;
        return Platform::Graphics::FontFile{path, 0, bold, italic};
    };
}

// At the default of 96 dots per inch a point is 96 / 72 pixels, so the 8.25 point font used
// throughout is 11 pixels.
RCPtr<LGDIRenderer> RendererWith(Platform::Graphics::FontResolver resolver, int32_t screenResolution = 96) {
    LGDIRenderer::Environment environment;
    environment.screenResolution = screenResolution;
    environment.fontResolver = std::move(resolver);
    return RCPtr<LGDIRenderer>(new LGDIRenderer(std::move(environment)));
}

// The smallest rectangle around every pixel that is not transparent; empty when there is none.
RectT<int32_t> InkBounds(const Platform::Graphics::Image& picture) {
    // The bounds start inside out, so the first inked pixel replaces all four. Right and bottom
    // are one past the last inked pixel: a single pixel at (3, 4) gives left 3, right 4 and a
    // width of 1.
    int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int32_t y = 0; y < picture.GetHeight(); ++y) {
        for (int32_t x = 0; x < picture.GetWidth(); ++x) {
            uint32_t pixel = 0;
            picture.GetPixel(x, y, pixel);
            // The top byte is the alpha. Any value above zero counts, so the faintest antialiased
            // edge widens the bounds.
            if (pixel >> 24) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    // With no ink, left is still INT_MAX and right INT_MIN. Testing this first also keeps right -
    // left from overflowing.
    return left > right ? RectT<int32_t>{} : RectT<int32_t>{left, top, right - left, bottom - top};
}

// The rows that have ink at every one of the columns.
std::vector<int32_t> SolidRows(const Platform::Graphics::Image& picture, int32_t fromX, int32_t toX) {
    // The range leaves out toX. If it is empty, the inner loop never runs and every row counts as
    // solid, so callers need fromX below toX.
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < picture.GetHeight(); ++y) {
        bool solid = true;
        for (int32_t x = fromX; x < toX && solid; ++x) {
            uint32_t pixel = 0;
            picture.GetPixel(x, y, pixel);
            // Half opacity is the threshold, so a row that is merely tinted by antialiasing is not
            // taken for a drawn line.
            solid = (pixel >> 24) >= 0x80;
        }
        if (solid)
            rows.push_back(y);
    }
    return rows;
}

struct MetricsCase {
    const char* resolverPath; // null for the system's font configuration
    const char16_t* family;
    // The ascent is negative because it is measured upwards from the baseline.
    int32_t lineHeight, ascent, descent;
};

TEST(GDIRendererText, FontMetricsFollowTheFontTables) {
    // Liberation Sans: em 2048, win ascent 1854, win descent 434, line spacing 2355; DejaVu Sans: em 2048,
    // 1901, 483, 2384. At 8.25 points, 11 pixels: 2355 * 11 / 2048 = 12.65 and 2384 * 11 / 2048 = 12.80
    // give 13; ascents 9.96 and 10.21 give -10 and -11; descents 2.33 and 2.59 give 3.
    const MetricsCase cases[] = {
        {nullptr, u"Arial", 13, -10, 3},
        {kLiberationSans, u"Liberation Sans", 13, -10, 3},
        {kDejaVuSans, u"DejaVu Sans", 13, -11, 3},
    };
    for (const MetricsCase& metrics : cases) {
        // The default renderer takes Arial from the system's font configuration. Its row expects
        // the same numbers as Liberation Sans, so the machine must map Arial to a face with
        // matching metrics.
        const RCPtr<LGDIRenderer> renderer = metrics.resolverPath
                                                 ? RendererWith(FileResolver(metrics.resolverPath))
                                                 : RCPtr<LGDIRenderer>(new LGDIRenderer);
        int32_t lineHeight = 0, ascent = 0, descent = 0;
        EXPECT_EQ(
            renderer->GetFontMetrics(LFont::Create(metrics.family, 8.25f, 0), lineHeight, ascent, descent),
            S_OK);
        // Ascent and descent round up: 10.21 gives 11 and 2.33 gives 3, where rounding to the
        // nearest would give 10 and 2.
        EXPECT_EQ(lineHeight, metrics.lineHeight) << UTF8String(WString(metrics.family)).GetBuffer();
        EXPECT_EQ(ascent, metrics.ascent) << UTF8String(WString(metrics.family)).GetBuffer();
        EXPECT_EQ(descent, metrics.descent) << UTF8String(WString(metrics.family)).GetBuffer();
    }
}

TEST(GDIRendererText, MeasuringCountsTheMarginAndTrailingSpacesAndNotEmptyText) {
    int calls = 0;
    const RCPtr<LGDIRenderer> renderer = RendererWith(FileResolver(kLiberationSans, &calls));
    const RCPtr<LFont> font = LFont::Create(u"Arial", 8.25f, 0);
    EXPECT_EQ(renderer->MeasureText(u"", font), RectT<float>{});
    EXPECT_EQ(calls, 0); // the text engine is not asked

    // A second engine on the same file supplies the bare advance of the word, without the margin
    // that the renderer adds.
    Platform::Graphics::TextEngine engine(FileResolver(kLiberationSans));
    const double advance = engine.Measure(*engine.GetFace("Arial", false, false), 11, "Ready");
    const RectT<float> ready = renderer->MeasureText(u"Ready", font);
    // The width is a margin of a sixth of the pixel size, 11 / 6 = 1.83, plus the advance. The
    // margin is part of the width, as x stays 0. The top is the ascent and the height is the line
    // height, whatever letters the text has.
    EXPECT_EQ(ready, (RectT<float>{0, -10, static_cast<float>(11.0 / 6 + advance), 13}));
    EXPECT_GT(renderer->MeasureText(u"Ready  ", font).width, ready.width);
    // A null font is accepted and measures as an empty rectangle.
    EXPECT_EQ(renderer->MeasureText(u"Ready", nullptr), RectT<float>{});
}

// A face that cannot be opened: the metrics are zero sizes, answered as a success, and the font
// configuration is asked once, not at every call.
TEST(GDIRendererText, AFontThatCannotBeOpenedMeasuresZeroAndIsLookedUpOnce) {
    int calls = 0;
    const RCPtr<LGDIRenderer> renderer = RendererWith(FileResolver("/nonexistent/Font.ttf", &calls));
    const RCPtr<LFont> font = LFont::Create(u"Arial", 8.25f, 0);
    for (int pass = 0; pass < 3; ++pass) {
        // Starting at -1 shows that the zeros are written by the call and not left over.
        int32_t lineHeight = -1, ascent = -1, descent = -1;
        EXPECT_EQ(renderer->GetFontMetrics(font, lineHeight, ascent, descent), S_OK);
        EXPECT_EQ(lineHeight, 0);
        EXPECT_EQ(ascent, 0);
        EXPECT_EQ(descent, 0);
        EXPECT_EQ(renderer->MeasureText(u"Ready", font), RectT<float>{});
    }
    // Three passes with two calls each make six requests for the face, yet the resolver ran once:
    // the failure is remembered and shared by metrics and measuring.
    EXPECT_EQ(calls, 1);
    int32_t lineHeight = -1, ascent = -1, descent = -1;
    EXPECT_EQ(renderer->GetFontMetrics(nullptr, lineHeight, ascent, descent), S_OK);
    EXPECT_EQ(lineHeight, 0);
}

// Tab, line feed and carriage return have no glyph: they measure nothing and leave no box.
TEST(GDIRendererText, ControlCharactersHaveNoWidth) {
    int calls = 0;
    const RCPtr<LGDIRenderer> renderer = RendererWith(FileResolver(kLiberationSans, &calls));
    const RCPtr<LFont> font = LFont::Create(u"Arial", 8.25f, 0);
    // Not even the margin is counted, and the resolver is not called, so text made up of control
    // characters takes the same early way out as empty text.
    EXPECT_EQ(renderer->MeasureText(u"\t\r\n", font), RectT<float>{});
    EXPECT_EQ(calls, 0);
    const RectT<float> plain = renderer->MeasureText(u"Ready", font);
    // The whole rectangle is compared, so a line break in the middle must not add a second line's
    // height either.
    for (const char16_t* text : {u"\tReady", u"Re\tady", u"Ready\r\n", u"Rea\ndy"})
        EXPECT_EQ(renderer->MeasureText(text, font), plain) << UTF8String(WString(text)).GetBuffer();
}

TEST(GDIRendererText, AnUnknownFamilyMeasuresLikeSansSerif) {
    const RCPtr<LGDIRenderer> renderer(new LGDIRenderer);
    const RectT<float> unknown = renderer->MeasureText(u"Firmware", LFont::Create(u"No Such Family", 9, 0));
    // Without this check, two failed lookups would both measure zero and pass as equal.
    EXPECT_GT(unknown.width, 0);
    EXPECT_EQ(unknown, renderer->MeasureText(u"Firmware", LFont::Create(u"sans-serif", 9, 0)));
}

TEST(GDIRendererText, AtAnotherScreenResolutionWidthsAreMeasuredThereAndScaledBack) {
    const RCPtr<LGDIRenderer> renderer = RendererWith(FileResolver(kLiberationSans), 120);
    Platform::Graphics::TextEngine engine(FileResolver(kLiberationSans));
    // At 120 dots per inch 8.25 points are 13.75 pixels instead of 11, so the margin is 13.75 / 6
    // = 2.29 before scaling.
    const double pixelSize = 8.25 * 120 / 72;
    const double right =
        pixelSize / 6 + engine.Measure(*engine.GetFace("Arial", false, false), pixelSize, "Firmware update");
    const RectT<float> measured =
        renderer->MeasureText(u"Firmware update", LFont::Create(u"Arial", 8.25f, 0));
    // The factor 0.8 is 96 / 120 and brings the width back to 96 dpi units. The result is a whole
    // number here, whereas at 96 dpi the fraction is kept.
    EXPECT_EQ(measured.width, static_cast<float>(RoundToLong(right * 0.8 + 3)));
    // Metrics taken at 13.75 pixels would give 2355 * 13.75 / 2048 = 15.8, so 13 shows that the
    // height does not follow the screen resolution.
    EXPECT_EQ(measured.height, 13); // metrics stay at 96 dpi
}

TEST(GDIRendererText, ALoneSurrogateMeasuresAsAReplacementCharacter) {
    const RCPtr<LGDIRenderer> renderer = RendererWith(FileResolver(kLiberationSans));
    const RCPtr<LFont> font = LFont::Create(u"Arial", 8.25f, 0);
    // The literal is split because a hexadecimal escape takes in every hex digit after it, and the
    // letter b is one.
    const float replaced = renderer
                               ->MeasureText(u"a\xFFFD"
                                             u"b",
                                             font)
                               .width;
    EXPECT_EQ(renderer
                  ->MeasureText(u"a\xD800"
                                u"b",
                                font)
                  .width,
              replaced);
    // If the surrogate and the replacement character were both dropped, the two widths would still
    // agree. Being wider than the plain letters rules that out.
    EXPECT_GT(replaced, renderer->MeasureText(u"ab", font).width);
}

class GDIRendererTextPixels : public GDIRendererFixture {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running. Without the font, text would
        // measure zero and the tests that expect nothing to be drawn would pass for the wrong
        // reason.
        ASSERT_TRUE(std::filesystem::exists(kLiberationSans))
            << kLiberationSans << " is missing: install the package fonts-liberation2";
        renderer = RendererWith(FileResolver(kLiberationSans));
    }
};

// The text mixes capitals, descenders and a bar to reach far up and down the line. The picture is
// larger than the box on all sides, so ink that strays outside it shows up.
TEST_F(GDIRendererTextPixels, TheInkOfAStringLiesInsideItsMeasuredBox) {
    for (const int32_t style :
         {0, static_cast<int32_t>(LFont::kBold), static_cast<int32_t>(LFont::kItalic)}) {
        const RCPtr<LFont> font = LFont::Create(u"Arial", 8.25f, style);
        const WString text(u"Keyboard firmware: gjpqy|");
        const RCPtr<LRenderContextInfo> context = Offscreen(200, 30);
        Paint(context, [&] { renderer->DrawText(text, font, {5, 4}, kBlack); });
        const RectT<float> measured = renderer->MeasureText(text, font);
        const RectT<int32_t> ink = InkBounds(*Picture(context));
        ASSERT_GT(ink.width, 0) << style;
        EXPECT_GE(ink.x, 5) << style;
        // The draw position is the top left of the line and not the baseline, although MeasureText
        // reports its y relative to the baseline. At y 4 with a height of 13, ink must lie in rows
        // 4 to 16.
        EXPECT_GE(ink.y, 4) << style;
        // Glyph origins are whole pixels: the ink may reach into the pixel where the measure ends.
        EXPECT_LE(ink.x + ink.width, std::ceil(5 + measured.width)) << style;
        EXPECT_LE(ink.y + ink.height, 4 + measured.height) << style;
    }
}

TEST_F(GDIRendererTextPixels, UnderlineAndStrikeoutAreDrawnAcrossTheText) {
    const RectT<float> measured = renderer->MeasureText(u"Update", LFont::Create(u"Arial", 12, 0));
    const int32_t margin = static_cast<int32_t>(std::ceil(16.0 / 6)); // 12 points are 16 pixels
    // The probed columns start past the margin: the ceiling of 16 / 6 is 3, so fromX is 2 + 3 + 1
    // = 6. Both ends keep a pixel clear, so the soft ends of a line do not matter.
    const int32_t fromX = 2 + margin + 1;
    const int32_t toX = 2 + static_cast<int32_t>(measured.width) - 1;
    // Letters leave gaps between them, so a row with ink in every probed column must come from an
    // underline or a strikeout.
    const auto solidRows = [&](int32_t style) {
        const RCPtr<LRenderContextInfo> context = Offscreen(100, 30);
        Paint(context, [&] {
            renderer->DrawText(u"Update", LFont::Create(u"Arial", 12, style), {2, 2}, kBlack);
        });
        return SolidRows(*Picture(context), fromX, toX);
    };
    // 1854 * 16 / 2048 is 14.48, which rounds to 14, so this is row 15.
    const int32_t baseline = 2 - 1 + static_cast<int32_t>(std::round(1854 * 16.0 / 2048));
    // The plain style is the control: it proves that the letters alone fill no row.
    EXPECT_TRUE(solidRows(0).empty());
    const std::vector<int32_t> underline = solidRows(LFont::kUnderline);
    ASSERT_FALSE(underline.empty());
    EXPECT_GE(underline.front(), baseline);
    const std::vector<int32_t> strikeout = solidRows(LFont::kStrikeout);
    ASSERT_FALSE(strikeout.empty());
    EXPECT_LT(strikeout.back(), baseline);
    // Together with the check above, the strikeout must lie in rows 7 to 14, within the height of
    // the letters.
    EXPECT_GT(strikeout.front(), baseline - 9);
}

// Sizes that no renderer can draw: they measure zero, as a face that cannot be opened does, and draw nothing.
TEST_F(GDIRendererTextPixels, AFontOfASizeNoRendererDrawsMeasuresZeroAndDrawsNothing) {
    const RCPtr<LRenderContextInfo> context = Offscreen(40, 20);
    // The list covers values that are not finite, zero, negative and too large. 49152 points are
    // 65536 pixels at 96 dpi, and 3e38 points overflow a float once converted to pixels.
    for (const float size : {NAN, INFINITY, -INFINITY, 0.0f, -8.0f, 49152.0f, 1e9f, 3e38f}) {
        const RCPtr<LFont> font = LFont::Create(u"Arial", size, 0);
        int32_t lineHeight = -1, ascent = -1, descent = -1;
        EXPECT_EQ(renderer->GetFontMetrics(font, lineHeight, ascent, descent), S_OK);
        EXPECT_EQ(std::vector<int32_t>({lineHeight, ascent, descent}), std::vector<int32_t>({0, 0, 0}))
            << size;
        EXPECT_EQ(renderer->MeasureText(u"Ready", font), RectT<float>{}) << size;
        Paint(context, [&] { renderer->DrawText(u"Ready", font, {0, 0}, kBlack); });
        EXPECT_EQ(InkBounds(*Picture(context)), RectT<int32_t>{}) << size;
    }
    int32_t lineHeight = 0, ascent = 0, descent = 0;
    renderer->GetFontMetrics(LFont::Create(u"Arial", LFont::kLargestDrawableSize, 0), lineHeight, ascent,
                             descent);
    // The limit applies to the font size and not to the metrics: line spacing is 2355 / 2048 =
    // 1.15 times the pixel size, so the largest size may have a line height that does not fit in
    // 16 bits.
    EXPECT_GT(lineHeight, 65535);
}

TEST_F(GDIRendererTextPixels, DrawingWithoutAContextOrTextDrawsNothing) {
    // This call is made outside Paint, so the renderer has no context to draw into and must simply
    // return.
    renderer->DrawText(u"Ready", LFont::Create(u"Arial", 8.25f, 0), {0, 0}, kBlack);
    const RCPtr<LRenderContextInfo> context = Offscreen(40, 20);
    Paint(context, [&] {
        renderer->DrawText(u"", LFont::Create(u"Arial", 8.25f, 0), {0, 0}, kBlack);
        renderer->DrawText(u"Ready", nullptr, {0, 0}, kBlack);
    });
    EXPECT_EQ(InkBounds(*Picture(context)), RectT<int32_t>{});
}

TEST_F(GDIRendererTextPixels, ControlCharactersDrawNothing) {
    const RCPtr<LFont> font = LFont::Create(u"Arial", 8.25f, 0);
    const RCPtr<LRenderContextInfo> plain = Offscreen(60, 20), controls = Offscreen(60, 20);
    Paint(plain, [&] { renderer->DrawText(u"Ready", font, {2, 2}, kBlack); });
    Paint(controls, [&] {
        // The control characters stand before, inside and after the word, so any advance they
        // caused would shift some letters against the plain picture.
        renderer->DrawText(u"\tRe\r\nady\t", font, {2, 2}, kBlack);
        renderer->DrawText(u"\t\n", font, {30, 2}, kBlack);
    });
    const std::unique_ptr<Platform::Graphics::Image> expected = Picture(plain), drawn = Picture(controls);
    // Two blank pictures would also match pixel for pixel, so the reference must have ink.
    ASSERT_GT(InkBounds(*expected).width, 0);
    for (int32_t y = 0; y < 20; ++y) {
        for (int32_t x = 0; x < 60; ++x) {
            uint32_t want = 0, got = 0;
            expected->GetPixel(x, y, want);
            drawn->GetPixel(x, y, got);
            ASSERT_EQ(got, want) << x << ", " << y;
        }
    }
}

using TestSupport::kTextTolerance;

TEST_F(GDIRendererTextPixels, GoldenWrappedCentredLabel) {
    // The scope is given the renderer under test and lasts to the end of the test, so it covers
    // the Layout calls inside the paint as well as the one after it.
    const ApplicationMeasurerScope measurer(renderer);
    const RCPtr<LFontText> label = LFontText::Create();
    label->SetText(u"Connect the KD25 keyboard, then press Update to send the new firmware.");
    label->SetFont(LFont::Create(u"Arial", 8.25f, 0));
    label->SetWrap(true);
    label->SetAlignment(0.5f, 0.5f);
    label->SetBox(140, 70);
    const RCPtr<LRenderContextInfo> context = Offscreen(160, 90);
    Paint(context, [&] {
        renderer->FillRect({0, 0, 160, 90}, kPaper, true);
        // The frame lies one pixel outside the label's box: the box is 140 by 70 at (10, 10), so
        // the frame starts at 9 and is 142 by 72.
        renderer->DrawRect({9, 9, 142, 72}, kInk, 1);
        for (int32_t line = 0; line < label->Layout(); ++line) {
            const RectT<float> rect = label->GetLineRect(line);
            // Line rectangles are relative to the label's box, hence the 10. Centring can give
            // fractions, which are rounded to a whole pixel position.
            renderer->DrawText(label->GetLine(line), label->GetFont(),
                               {10 + RoundToLong(rect.x), 10 + RoundToLong(rect.y)}, kInk);
        }
    });
    // With no lines the loop would draw nothing, so the line count is checked apart from the
    // picture.
    EXPECT_GT(label->Layout(), 0);
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(context), "gdi_text_wrapped_label", kTextTolerance));
}

TEST_F(GDIRendererTextPixels, GoldenStyledLines) {
    const RCPtr<LRenderContextInfo> context = Offscreen(150, 76);
    Paint(context, [&] {
        renderer->FillRect({0, 0, 150, 76}, kPaper, true);
        renderer->DrawText(u"Bold: firmware 1.0.4", LFont::Create(u"Arial", 8.25f, LFont::kBold), {4, 4},
                           kInk);
        renderer->DrawText(u"Italic: device ready", LFont::Create(u"Arial", 8.25f, LFont::kItalic), {4, 22},
                           kInk);
        renderer->DrawText(u"Underline: Update", LFont::Create(u"Arial", 8.25f, LFont::kUnderline), {4, 40},
                           kInk);
        // At 16 pixels the line is about 18.4 high, so starting at 56 it still ends inside the 76
        // rows of the picture.
        renderer->DrawText(u"Size 12: KD25", LFont::Create(u"Arial", 12, 0), {4, 56}, kInk);
    });
    EXPECT_TRUE(TestSupport::MatchesGolden(*Picture(context), "gdi_text_styled_lines", kTextTolerance));
}

} // namespace
} // namespace OV
