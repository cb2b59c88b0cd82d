/*
 * Checks font lookup, face metrics, text measuring and glyph layout against real font files. Four
 * of the six tests build an engine over a resolver that answers each request with one fixed file,
 * so their numbers depend on that file alone; the other two go through the system's font lookup
 * and depend on what is installed. A test that measures or lays out text first gets a face from
 * the engine and asserts that it is not null, because the later calls dereference it.
 */
#include "Platform/Graphics/TextEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace Platform::Graphics {
namespace {

constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every family is the one file, faked in the style asked for.
FontResolver FileResolver(const std::string& path) {
    // The path is captured by value: callers pass a temporary string, which is gone before the
    // engine asks. The requested style comes back as the synthesize flags, so a bold request
    // yields a face marked as faked bold.
    return [path](const std::string&, bool bold, bool italic) {
        return FontFile{path, 0, bold, italic};
    };
}

TEST(TextEngine, ArialResolvesToTheMetricCompatibleLiberationSans) {
    const FontFile regular = ResolveWithFontconfig("Arial", false, false);
    EXPECT_EQ(std::filesystem::path(regular.path).filename(), "LiberationSans-Regular.ttf")
        << "fonts-liberation2 must be installed";
    EXPECT_FALSE(regular.synthesizeBold || regular.synthesizeItalic);
    // The lower-case name must resolve as well, and a real bold italic file leaves nothing to
    // fake.
    const FontFile boldItalic = ResolveWithFontconfig("arial", true, true);
    EXPECT_EQ(std::filesystem::path(boldItalic.path).filename(), "LiberationSans-BoldItalic.ttf");
    EXPECT_FALSE(boldItalic.synthesizeBold || boldItalic.synthesizeItalic);
}

TEST(TextEngine, FaceMetricsComeFromTheFontTables) {
    TextEngine liberation(FileResolver(kLiberationSans));
    const TextEngine::Face* face = liberation.GetFace("Arial", false, false);
    ASSERT_NE(face, nullptr);
    const FaceMetrics& metrics = TextEngine::GetMetrics(*face);
    // These are font units, not pixels: at an em of 11 pixels, an ascent of 1854 is 1854 * 11 /
    // 2048, about 9.96 pixels.
    EXPECT_EQ(metrics.unitsPerEm, 2048);
    EXPECT_EQ(metrics.cellAscent, 1854);
    EXPECT_EQ(metrics.cellDescent, 434);
    // Ascent and descent add up to 2288, so the line spacing holds 67 units more than the cell.
    EXPECT_EQ(metrics.lineSpacing, 2355);

    TextEngine dejaVu(FileResolver(kDejaVuSans));
    face = dejaVu.GetFace("DejaVu Sans", false, false);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(TextEngine::GetMetrics(*face).cellAscent, 1901);
    EXPECT_EQ(TextEngine::GetMetrics(*face).cellDescent, 483);
}

TEST(TextEngine, FacesAreOpenedOncePerFamilyAndStyle) {
    TextEngine engine(FileResolver(kLiberationSans));
    const TextEngine::Face* regular = engine.GetFace("Arial", false, false);
    EXPECT_EQ(engine.GetFace("Arial", false, false), regular);
    const TextEngine::Face* bold = engine.GetFace("Arial", true, false);
    ASSERT_NE(bold, nullptr);
    // Both styles come from the same path, so the style has to be part of what tells faces apart.
    EXPECT_NE(bold, regular);
    EXPECT_TRUE(TextEngine::GetFile(*bold).synthesizeBold);

    // A font file that cannot be opened gives a null face instead of an exception.
    TextEngine missing(FileResolver("/nonexistent/Font.ttf"));
    EXPECT_EQ(missing.GetFace("Arial", false, false), nullptr);
}

TEST(TextEngine, AnUnknownFamilyMeasuresLikeSansSerif) {
    TextEngine engine;
    const TextEngine::Face* unknown = engine.GetFace("No Such Family Anywhere", false, false);
    const TextEngine::Face* sans = engine.GetFace("sans-serif", false, false);
    ASSERT_NE(unknown, nullptr);
    ASSERT_NE(sans, nullptr);
    EXPECT_EQ(TextEngine::GetFile(*unknown).path, TextEngine::GetFile(*sans).path);
    EXPECT_EQ(engine.Measure(*unknown, 11, "Firmware update"), engine.Measure(*sans, 11, "Firmware update"));
}

TEST(TextEngine, AdvancesAreWholePixelsAndCountTrailingSpaces) {
    TextEngine engine(FileResolver(kLiberationSans));
    const TextEngine::Face* face = engine.GetFace("Arial", false, false);
    ASSERT_NE(face, nullptr);
    for (const double size : {11.0, 13.75, 16.0}) {
        const double word = engine.Measure(*face, size, "Keyboard");
        EXPECT_GT(word, 0);
        EXPECT_EQ(word, std::round(word)) << size;
        EXPECT_GT(engine.Measure(*face, size, "Keyboard  "), word) << size;
    }
    EXPECT_EQ(engine.Measure(*face, 11, ""), 0);
    // The bytes FF and FE occur nowhere in UTF-8; such text measures as empty.
    EXPECT_EQ(engine.Measure(*face, 11, "\xff\xfe"), 0); // not UTF-8
    // Zero, negative, not a number and infinity: each gives no width and no glyphs.
    for (const double size : {0.0, -11.0, std::nan(""), HUGE_VAL}) {
        EXPECT_EQ(engine.Measure(*face, size, "Keyboard"), 0) << size;
        EXPECT_TRUE(engine.Layout(*face, size, "Keyboard", 0, 0, true, true).glyphs.empty()) << size;
    }
}

TEST(TextEngine, GlyphsSitOnWholePixelsAndDecorationsSpanTheText) {
    TextEngine engine(FileResolver(kLiberationSans));
    const TextEngine::Face* face = engine.GetFace("Arial", false, false);
    ASSERT_NE(face, nullptr);
    // The fractional origin is rounded: 4.4 becomes 4 and 12.6 becomes 13.
    const GlyphRun run = engine.Layout(*face, 11, "Ready.", 4.4, 12.6, true, true);
    ASSERT_EQ(run.glyphs.size(), 6u);
    EXPECT_EQ(run.glyphs[0].x, 4);
    for (const Glyph& glyph : run.glyphs) {
        EXPECT_EQ(glyph.x, std::round(glyph.x));
        EXPECT_EQ(glyph.y, 13);
    }
    ASSERT_EQ(run.bars.size(), 2u);
    const double advance = engine.Measure(*face, 11, "Ready.");
    const TextBar& underline = run.bars[0];
    const TextBar& strikeout = run.bars[1];
    EXPECT_EQ(underline.x, 4);
    EXPECT_EQ(underline.width, advance);
    EXPECT_GE(underline.y, 13); // below the baseline
    EXPECT_GE(underline.height, 1);
    EXPECT_LT(strikeout.y, 13); // above it
    EXPECT_GT(strikeout.y, 13 - 8);
    EXPECT_TRUE(engine.Layout(*face, 11, "Ready.", 0, 0, false, false).bars.empty());
}

} // namespace
} // namespace Platform::Graphics
