#pragma once

#include "OVFramework/Renderer/FontRenderer/GlyphProcessor.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// Turns strings into glyphs for a drawing and a measuring glyph processor (often one object for both).
class LFontRenderer : public LRefCountedObject {
public:
    LFontRenderer(const RCPtr<LGlyphProcessor>& drawing, const RCPtr<LGlyphProcessor>& measuring)
        : m_drawing(drawing), m_measuring(measuring) {}

    // The string's extent from its origin on the baseline, through the measuring processor.
    virtual RectT<float> MeasureText(const WString& text, const ConstRCPtr<LFont>& font);
    // Pixels; the ascent negative, the descent positive.
    virtual OVRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, int32_t& lineHeight, int32_t& ascent,
                                    int32_t& descent) = 0;
    // Hands the glyphs from the first index on to the processor; the number of characters handled.
    virtual int32_t RenderString(const WString& text, const ConstRCPtr<LFont>& font,
                                 LGlyphProcessor& processor, int32_t firstIndex, int32_t maximumWidth,
                                 uint32_t flags) = 0;
    // The measuring processor's bounds; all 0 without one.
    virtual GlyphBounds GetBounds() const;

    const RCPtr<LGlyphProcessor>& GetDrawingProcessor() const { return m_drawing; }
    const RCPtr<LGlyphProcessor>& GetMeasuringProcessor() const { return m_measuring; }

private:
    RCPtr<LGlyphProcessor> m_drawing;
    RCPtr<LGlyphProcessor> m_measuring;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFontRenderer);
