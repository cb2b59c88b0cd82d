#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Renderer/Font.h"
#include "OVFramework/Utilities/Graphics/PixelBuffer.h"
#include "OVFramework/Utilities/Graphics/RectT.h"

#include <cstdint>

namespace OV {

// Where glyphs reach, in pixels from the string's origin, y downwards.
struct GlyphBounds {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// One glyph of a string, as a font renderer hands it to a glyph processor. Pen and box are pixels; the box
// is relative to the pen with y downwards; advances are 26.6 fixed point. Boxes and advances are 32-bit, so
// that a glyph reaching 128 pixels from its pen keeps its place.
struct GlyphRecord {
    int32_t index = 0;
    uint32_t code = 0;
    float penX = 0;
    float penY = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t advanceX = 0;
    int32_t advanceY = 0;
    uint32_t glyphIndex = 0;
    RCPtr<LPixelBuffer<unsigned char>> bitmap;
    // Where the bitmap's top left pixel lies from the pen: a monochrome bitmap may be smaller than the box
    // and not at its corner.
    int32_t bitmapLeft = 0;
    int32_t bitmapTop = 0;
};

// Takes the glyphs of strings, font by font: draws them, measures them, or both.
class LGlyphProcessor : public LRefCountedObject {
public:
    // What QueryGlyph asks for when a glyph is not cached: load, measure and render it.
    enum Need : int32_t { kLoad = 1, kMeasure = 2, kRender = 4 };
    // What BeginFont is told to do with the glyphs; a measuring pass gives kMeasuring, a drawing pass
    // kDrawing.
    enum Flags : uint32_t { kAccumulateBounds = 2, kUpload = 4, kDraw = 8, kMeasuring = 3, kDrawing = 15 };

    virtual void BeginFont(const ConstRCPtr<LFont>& font, uint32_t flags) = 0;
    virtual void EndFont() = 0;
    // 0 when the glyph is cached (the record then has its box, advance and glyph index), else what the
    // font renderer must do for it.
    virtual int32_t QueryGlyph(GlyphRecord& record) = 0;
    virtual void AddGlyph(GlyphRecord& record) = 0;
    // What the glyphs given since BeginFont cover.
    virtual GlyphBounds GetBounds() const = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LGlyphProcessor);
