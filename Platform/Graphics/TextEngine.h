#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct _cairo_scaled_font;

namespace Platform::Graphics {

// The font file a face comes from, and what the face must fake because the file lacks it.
struct FontFile {
    std::string path;
    int32_t index = 0;
    bool synthesizeBold = false;
    bool synthesizeItalic = false;
};

// Finds the file of a family in a style. The system's font configuration answers for every family: an
// unknown one gets the generic sans-serif, and metric-compatible stand-ins replace the usual Windows fonts.
using FontResolver = std::function<FontFile(const std::string& family, bool bold, bool italic)>;
FontFile ResolveWithFontconfig(const std::string& family, bool bold, bool italic);

// A face's vertical measures in design units: the em, the cell above and below the baseline, the distance
// between baselines, and where underline and strikeout lie (positions up from the baseline).
struct FaceMetrics {
    int32_t unitsPerEm = 0;
    int32_t cellAscent = 0;
    int32_t cellDescent = 0;
    int32_t lineSpacing = 0;
    int32_t underlinePosition = 0;
    int32_t underlineThickness = 0;
    int32_t strikeoutPosition = 0;
    int32_t strikeoutSize = 0;
};

// Whole-pixel rectangle of a decoration line.
struct TextBar {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct Glyph {
    unsigned long index = 0;
    double x = 0;
    double y = 0;
};

// A line of text ready to draw: glyphs of a scaled font at whole-pixel origins, and the underline and
// strikeout bars. The font lives as long as the engine that made the run.
struct GlyphRun {
    _cairo_scaled_font* font = nullptr;
    std::vector<Glyph> glyphs;
    std::vector<TextBar> bars;
};

// Text measuring and layout over FreeType faces. Faces are opened once per family and style, scaled fonts
// once per pixel size. Every setting that shapes pixels is fixed here (grey antialiasing, no hinting of
// outlines, advances in whole pixels), so the user's font configuration never changes what is drawn and
// measuring agrees with drawing. Glyphs come from the character map alone: no shaping, no kerning. Used on
// one thread at a time.
class TextEngine {
public:
    class Face;

    explicit TextEngine(FontResolver resolver = ResolveWithFontconfig);
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // The face of the family in the style; null when its file cannot be opened. Either answer is kept:
    // the resolver is asked once per family and style.
    const Face* GetFace(const std::string& family, bool bold, bool italic);
    static const FontFile& GetFile(const Face& face);
    static const FaceMetrics& GetMetrics(const Face& face);

    // The advance of UTF-8 text at the pixel size, trailing spaces included, in whole pixels; 0 for text
    // that is not UTF-8.
    double Measure(const Face& face, double pixelSize, std::string_view text);
    // The glyphs of UTF-8 text with the first origin at (x, baseline), and the bars that the decorations
    // ask for; no glyphs for text that is not UTF-8.
    GlyphRun Layout(const Face& face, double pixelSize, std::string_view text, double x, double baseline,
                    bool underline, bool strikeout);

private:
    static std::unique_ptr<Face> OpenFace(FontFile file);
    _cairo_scaled_font* ScaledFont(const Face& face, double pixelSize);

    FontResolver m_resolver;
    std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<Face>> m_faces;
};

} // namespace Platform::Graphics
