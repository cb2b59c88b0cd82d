#include "OVFramework/Renderer/Gdi/GDIRenderer.h"

#include "OVFramework/Renderer/Gdi/DrawableText.h"

#include <string>

namespace OV {

namespace {

// Sizes are points; the metrics are pixels at 96 dpi whatever the screen's resolution.
constexpr double kPointsPerInch = 72;
constexpr double kLayoutResolution = 96;

// The leading margin before the first glyph, as a share of the pixel size: drawing and measuring both
// count it, so measured boxes hold what is drawn.
double LeadingMargin(double pixelSize) {
    return pixelSize / 6;
}

// The font's metrics in layout pixels, with the rounding of the measuring interface.
void FontMetricsOf(const Platform::Graphics::TextEngine::Face& face, double size, int32_t& lineHeight,
                   int32_t& ascent, int32_t& descent) {
    const Platform::Graphics::FaceMetrics& metrics = Platform::Graphics::TextEngine::GetMetrics(face);
    const double em = metrics.unitsPerEm;
    const double height = metrics.lineSpacing * size / em;
    lineHeight = RoundToLong(height * kLayoutResolution / kPointsPerInch + 0.499);
    ascent = RoundToLong(metrics.cellAscent * size * -kLayoutResolution / (em * kPointsPerInch) - 0.499);
    descent = RoundToLong(metrics.cellDescent * size * kLayoutResolution / (em * kPointsPerInch) + 0.499);
}

} // namespace

const Platform::Graphics::TextEngine::Face* LGDIRenderer::TextFace(const ConstRCPtr<LFont>& font) {
    if (!font || !font->HasDrawableSize())
        return nullptr;
    const int32_t style = font->GetStyle();
    return m_textEngine.GetFace(std::string(UTF8String(font->GetName()).GetView()),
                                (style & LFont::kBold) != 0, (style & LFont::kItalic) != 0);
}

OVRESULT LGDIRenderer::GetFontMetrics(const ConstRCPtr<LFont>& font, int32_t& lineHeight, int32_t& ascent,
                                      int32_t& descent) {
    const Platform::Graphics::TextEngine::Face* face = TextFace(font);
    if (face) {
        FontMetricsOf(*face, font->GetSize(), lineHeight, ascent, descent);
    } else {
        // No face to measure: zero sizes, as every measuring failure gives.
        lineHeight = ascent = descent = 0;
    }
    return S_OK;
}

RectT<float> LGDIRenderer::MeasureText(const WString& text, const ConstRCPtr<LFont>& font) {
    const std::string drawable = ToDrawableUTF8(text);
    const Platform::Graphics::TextEngine::Face* face = drawable.empty() ? nullptr : TextFace(font);
    if (!face)
        return {};
    int32_t lineHeight = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    FontMetricsOf(*face, font->GetSize(), lineHeight, ascent, descent);
    const double pixelSize = font->GetSize() * m_screenResolution / kPointsPerInch;
    const double right = LeadingMargin(pixelSize) + m_textEngine.Measure(*face, pixelSize, drawable);
    const double width = m_screenResolution == kLayoutResolution
                             ? right
                             : RoundToLong(right * kLayoutResolution / m_screenResolution + 3);
    return {0, static_cast<float>(ascent), static_cast<float>(width), static_cast<float>(lineHeight)};
}

void LGDIRenderer::DrawText(const WString& text, const ConstRCPtr<LFont>& font,
                            const PointT<int32_t>& position, const ColorT<float>& color) {
    Platform::Graphics::Surface* graphics = Graphics();
    if (!graphics)
        return;
    const std::string drawable = ToDrawableUTF8(text);
    const Platform::Graphics::TextEngine::Face* face = drawable.empty() ? nullptr : TextFace(font);
    if (!face)
        return;
    const Platform::Graphics::FaceMetrics& metrics = Platform::Graphics::TextEngine::GetMetrics(*face);
    const double pixelSize = m_fontScale * font->GetSize() * m_dpiX / kPointsPerInch;
    // The line's box starts a pixel above the position, as the system's layout rectangle does.
    const double baseline = position.y - 1 + metrics.cellAscent * pixelSize / metrics.unitsPerEm;
    const int32_t style = font->GetStyle();
    graphics->DrawGlyphRun(
        m_textEngine.Layout(*face, pixelSize, drawable, position.x + LeadingMargin(pixelSize), baseline,
                            (style & LFont::kUnderline) != 0, (style & LFont::kStrikeout) != 0),
        color.ToARGB());
}

} // namespace OV
