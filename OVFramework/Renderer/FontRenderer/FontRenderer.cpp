/*
 * Measures text by running it through the measuring processor without a width limit, then
 * stretching the resulting bounds to the font's ascent and descent.
 */
#include "OVFramework/Renderer/FontRenderer/FontRenderer.h"

#include <algorithm>

namespace OV {

RectT<float> LFontRenderer::MeasureText(const WString& text, const ConstRCPtr<LFont>& font) {
    // Without a font there is nothing to measure.
    if (!font)
        return {};
    if (m_measuring)
        RenderString(text, font, *m_measuring, 0, 0, LGlyphProcessor::kMeasuring);
    const GlyphBounds bounds = GetBounds();
    const auto ascent = static_cast<float>(font->GetAscent());
    const auto descent = static_cast<float>(font->GetDescent());
    // With ascent -12, descent 3 and glyphs from -9 to 0, top is -12 and height 15.
    const float top = std::min(bounds.top, ascent);
    return {bounds.left, top, bounds.right + 1 - bounds.left, std::max(bounds.bottom, descent) - top};
}

GlyphBounds LFontRenderer::GetBounds() const {
    return m_measuring ? m_measuring->GetBounds() : GlyphBounds{};
}

} // namespace OV
