/*
 * Turns UTF-8 text into positioned glyphs, advances and decoration bars, starting from a family
 * name and a style. GetFace asks the resolver for a font file, opens it with FreeType, wraps it in
 * a Cairo font face and remembers the outcome. Measure and Layout take that face, fetch its scaled
 * font for the pixel size and share one conversion to glyphs, so that both see the same advances.
 * FreeType faces are opened and closed under one process-wide mutex because they share a library,
 * while the engine's own maps have no lock.
 */
#include "Platform/Graphics/TextEngine.h"

#include "Platform/Graphics/FontConfiguration.h"
#include "Platform/Graphics/SystemFont.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Platform::Graphics {

namespace {

// One library for the process, never freed: Cairo may keep a face past its engine and close the FreeType
// face whenever it lets go of it.
FT_Library Library() {
    // The initializer runs once, even with several threads. A failure is kept as null, and
    // OpenFace then returns null for every file.
    static const FT_Library library = [] {
        FT_Library created = nullptr;
        return FT_Init_FreeType(&created) == 0 ? created : nullptr;
    }();
    return library;
}

// Not recursive: code that holds it must not call DoneFace, nor drop what may be the last
// reference to a Cairo face.
std::mutex& LibraryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Takes void* so that Cairo can call it as the destructor of user data, at whatever moment the
// last reference to the font face goes.
void DoneFace(void* face) {
    const std::lock_guard lock(LibraryMutex());
    FT_Done_Face(static_cast<FT_Face>(face));
}

FaceMetrics ReadMetrics(FT_Face face) {
    FaceMetrics metrics;
    metrics.unitsPerEm = face->units_per_EM;
    metrics.lineSpacing = face->height;
    metrics.underlinePosition = face->underline_position;
    // At least one unit, so that the strikeout fallback below, which borrows this value, ends up
    // positive too.
    metrics.underlineThickness = std::max<int32_t>(face->underline_thickness, 1);
    metrics.cellAscent = face->ascender;
    // FreeType gives the descender as negative below the baseline; the cell wants a distance.
    metrics.cellDescent = -face->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. When the table is there, its
    // Windows measures replace the ascender and descender set above.
    if (os2 && os2->version != 0xFFFF) {
        metrics.cellAscent = os2->usWinAscent;
        metrics.cellDescent = os2->usWinDescent;
        metrics.strikeoutPosition = os2->yStrikeoutPosition;
        metrics.strikeoutSize = os2->yStrikeoutSize;
    }
    // Faces without the table strike through at about the height of a lower-case letter's middle.
    if (metrics.strikeoutSize <= 0) {
        // The position is the bar's top edge, hence the added half thickness: with 1000 units per
        // em and a thickness of 50 it is 250 + 25 = 275, and the bar is centred on 250.
        metrics.strikeoutPosition = metrics.unitsPerEm / 4 + metrics.underlineThickness / 2;
        metrics.strikeoutSize = metrics.underlineThickness;
    }
    return metrics;
}

// Whole pixels, from a position and size in design units.
TextBar Bar(double x, double width, double top, double height) {
    // A bar never gets thinner than one pixel: a height of 0.3 rounds to 0 and is raised to 1, so
    // decorations stay visible at small sizes.
    return {std::round(x), std::round(top), std::round(width), std::max(1.0, std::round(height))};
}

} // namespace

// Returns an empty path when fontconfig has no answer, which OpenFace treats as a face that cannot
// be opened.
FontFile ResolveWithFontconfig(const std::string& family, bool bold, bool italic) {
    FontFile file;
    AwaitFontConfiguration();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return file;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The configuration's substitutions come first and the defaults fill what is still unset;
    // FcFontMatch expects both to have been applied.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return file;
    // The string belongs to the match, so it is copied into the file before the match is
    // destroyed.
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file.path = reinterpret_cast<const char*>(path);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
        file.index = index;
    // Only what the face must fake is taken from the match; rendering settings of the user's configuration
    // are left out.
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    // The defaults stand when the match lacks the property: a file that states neither weight nor
    // slant counts as regular and upright, and the requested style is then synthesized.
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // A demi-bold file already passes as bold. When bold is asked and only a regular file matches,
    // its weight is below FC_WEIGHT_DEMIBOLD and the face fakes the rest.
    file.synthesizeBold = bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
    // Only an upright match is slanted; an oblique one is accepted as italic.
    file.synthesizeItalic = italic && slant == FC_SLANT_ROMAN;
    FcPatternDestroy(match);
    return file;
}

namespace {

// Empty when fontconfig finds nothing; GetSystemFont then supplies the name.
std::string SansSerifFamily() {
    std::string family;
    AwaitFontConfiguration();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!pattern)
        return family;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            family = reinterpret_cast<const char*>(name);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

} // namespace

SystemFont GetSystemFont() {
    SystemFont font;
    font.face = SansSerifFamily();
    if (font.face.empty())
        font.face = "Sans";
    // 9 points at 96 dpi are 9 * 96 / 72 = 12 pixels.
    font.height = -12;
    return font;
}

// Owns one reference to the Cairo font face and one to each scaled font made from it. Copying is
// forbidden because two copies would release the same references.
class TextEngine::Face {
public:
    Face(FontFile file, const FaceMetrics& metrics, cairo_font_face_t* cairoFace)
        : file(std::move(file)), metrics(metrics), cairoFace(cairoFace) {}
    ~Face() {
        for (const auto& [size, font] : scaledFonts)
            cairo_scaled_font_destroy(font);
        cairo_font_face_destroy(cairoFace);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    const FontFile file;
    const FaceMetrics metrics;
    // Holds the FreeType face as user data, so releasing the last reference also closes that face.
    cairo_font_face_t* const cairoFace;
    // Made on first use at each pixel size.
    mutable std::map<double, cairo_scaled_font_t*> scaledFonts;
};

TextEngine::TextEngine(FontResolver resolver) : m_resolver(std::move(resolver)) {}

TextEngine::~TextEngine() = default;

// The pointer stays valid as long as the engine, since entries are never removed and each face has
// its own allocation.
const TextEngine::Face* TextEngine::GetFace(const std::string& family, bool bold, bool italic) {
    const auto key = std::make_tuple(family, bold, italic);
    if (const auto found = m_faces.find(key); found != m_faces.end())
        return found->second.get();
    // A face that cannot be opened is remembered as such: the font configuration is not asked again.
    return m_faces.emplace(key, OpenFace(m_resolver(family, bold, italic))).first->second.get();
}

std::unique_ptr<TextEngine::Face> TextEngine::OpenFace(FontFile file) {
    FT_Face ftFace = nullptr;
    {
        // The lock ends with this block, because the failure paths below call DoneFace, which
        // takes the same mutex.
        const std::lock_guard lock(LibraryMutex());
        if (file.path.empty() || !Library() ||
            FT_New_Face(Library(), file.path.c_str(), file.index, &ftFace) != 0)
            return nullptr;
    }
    // Bitmap-only faces have no design units to scale.
    if (!FT_IS_SCALABLE(ftFace) || ftFace->units_per_EM == 0) {
        DoneFace(ftFace);
        return nullptr;
    }
    const FaceMetrics metrics = ReadMetrics(ftFace);
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    // Cairo tells user data apart by the key's address, so its content does not matter.
    static const cairo_user_data_key_t kFreeTypeFace{};
    // From success on, the Cairo face closes the FreeType face. On failure no destructor was
    // registered, so both are released here, the Cairo face first because it refers to the other.
    if (cairo_font_face_set_user_data(cairoFace, &kFreeTypeFace, ftFace, &DoneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(cairoFace);
        DoneFace(ftFace);
        return nullptr;
    }
    // Must come before the return, which moves the file away.
    cairo_ft_font_face_set_synthesize(cairoFace,
                                      (file.synthesizeBold ? CAIRO_FT_SYNTHESIZE_BOLD : 0) |
                                          (file.synthesizeItalic ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0));
    return std::make_unique<Face>(std::move(file), metrics, cairoFace);
}

const FontFile& TextEngine::GetFile(const Face& face) {
    return face.file;
}

const FaceMetrics& TextEngine::GetMetrics(const Face& face) {
    return face.metrics;
}

// The result is borrowed from the face's cache and must not be destroyed by the caller. The
// negated test also turns away NaN, which would break the ordering of the map's keys. A font that
// Cairo fails to make is not cached, so the next call tries again.
cairo_scaled_font_t* TextEngine::ScaledFont(const Face& face, double pixelSize) {
    // Sizes that no font can have measure and draw nothing.
    if (!(pixelSize > 0 && std::isfinite(pixelSize)))
        return nullptr;
    auto& fonts = face.scaledFonts;
    if (const auto found = fonts.find(pixelSize); found != fonts.end())
        return found->second;
    cairo_matrix_t fontMatrix;
    // Glyph space has an em of 1, so this scale makes the em pixelSize pixels high; with the
    // identity as the other matrix, glyph positions are in pixels.
    cairo_matrix_init_scale(&fontMatrix, pixelSize, pixelSize);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Rounds the advances to whole pixels although the outlines stay unhinted.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face.cairoFace, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    // Cairo reports failure through the object's status, not through a null pointer.
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(font);
        return nullptr;
    }
    fonts.emplace(pixelSize, font);
    return font;
}

namespace {

// The glyphs of the text from the origin on; empty for text that is not UTF-8.
std::vector<cairo_glyph_t> ToGlyphs(cairo_scaled_font_t* font, std::string_view text, double x, double y) {
    std::vector<cairo_glyph_t> glyphs;
    if (!font || text.empty())
        return glyphs;
    // Null asks Cairo to allocate the array, which is copied below and then given back with
    // cairo_glyph_free.
    cairo_glyph_t* converted = nullptr;
    int count = 0;
    const cairo_status_t status =
        cairo_scaled_font_text_to_glyphs(font, x, y, text.data(), static_cast<int>(text.size()), &converted,
                                         &count, nullptr, nullptr, nullptr);
    if (status == CAIRO_STATUS_SUCCESS)
        glyphs.assign(converted, converted + count);
    cairo_glyph_free(converted);
    return glyphs;
}

// The distance from the first origin to where a next glyph would start, not the width of the ink.
// A null font is never used here, since ToGlyphs gives no glyphs for one.
double Advance(cairo_scaled_font_t* font, const std::vector<cairo_glyph_t>& glyphs) {
    if (glyphs.empty())
        return 0;
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font, glyphs.data(), static_cast<int>(glyphs.size()), &extents);
    return extents.x_advance;
}

} // namespace

double TextEngine::Measure(const Face& face, double pixelSize, std::string_view text) {
    cairo_scaled_font_t* font = ScaledFont(face, pixelSize);
    return Advance(font, ToGlyphs(font, text, 0, 0));
}

// A size that ScaledFont refuses, or empty text, gives a run without glyphs or bars, even when
// decorations are asked for.
GlyphRun TextEngine::Layout(const Face& face, double pixelSize, std::string_view text, double x,
                            double baseline, bool underline, bool strikeout) {
    GlyphRun run;
    run.font = ScaledFont(face, pixelSize);
    // The origin is rounded before layout, so whole-pixel advances keep their spacing: from x =
    // 10.4, glyphs 7 pixels wide start at 10 and 17.
    const double originX = std::round(x);
    const double originY = std::round(baseline);
    const std::vector<cairo_glyph_t> glyphs = ToGlyphs(run.font, text, originX, originY);
    for (const cairo_glyph_t& glyph : glyphs)
        run.glyphs.push_back({glyph.index, std::round(glyph.x), std::round(glyph.y)});

    const double advance = Advance(run.font, glyphs);
    const FaceMetrics& metrics = face.metrics;
    const double scale = metrics.unitsPerEm > 0 ? pixelSize / metrics.unitsPerEm : 0;
    if (underline && advance > 0) {
        // The underline position is the middle of the line, so half the thickness is taken off to
        // reach the top. With 1000 units per em, size 20, position -100, thickness 50 and baseline
        // 30, the top is 30 + 2 - 0.5 = 31.5, rounded to 32, and the height is 1.
        const double thickness = metrics.underlineThickness * scale;
        run.bars.push_back(
            Bar(originX, advance, originY - metrics.underlinePosition * scale - thickness / 2, thickness));
    }
    if (strikeout && advance > 0)
        run.bars.push_back(Bar(originX, advance, originY - metrics.strikeoutPosition * scale,
                               metrics.strikeoutSize * scale));
    return run;
}

} // namespace Platform::Graphics
