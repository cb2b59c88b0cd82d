#include "OVFramework/Renderer/FontRenderer/FontRenderer.h"

#include <algorithm>

namespace OV {

RectT<float> LFontRenderer::MeasureText(const WString& text, const ConstRCPtr<LFont>& font) {
    if (m_measuring && font)
        RenderString(text, font, *m_measuring, 0, 0, LGlyphProcessor::kMeasuring);
    const GlyphBounds bounds = GetBounds();
    const auto ascent = static_cast<float>(font ? font->GetAscent() : 0);
    const auto descent = static_cast<float>(font ? font->GetDescent() : 0);
    const float top = std::min(bounds.top, ascent);
    return {bounds.left, top, bounds.right + 1 - bounds.left, std::max(bounds.bottom, descent) - top};
}

GlyphBounds LFontRenderer::GetBounds() const {
    return m_measuring ? m_measuring->GetBounds() : GlyphBounds{};
}

} // namespace OV
