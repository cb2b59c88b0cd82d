#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>

namespace OV {

// The framework's font: a face name, a size in points and style bits. Fonts are interned, so equal fonts
// are one object with one serial id; the line metrics are measured once, on first use, by the
// application's measurement renderer. Used on the UI thread only.
class LFont : public LRefCountedObject {
public:
    enum Style : int32_t { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeout = 8 };

    // The interned font of that face (the name compared without case), size and style, made when there is
    // none yet.
    static RCPtr<LFont> Create(const WString& name, float size, int32_t style);

    LFont(const LFont&) = delete;
    LFont& operator=(const LFont&) = delete;

    // The font's serial id, the first font's being 1; 0 for no font. Ids are never reused.
    static int32_t GetUniqueID(const ConstRCPtr<LFont>& font) { return font ? font->m_uniqueID : 0; }

    // The largest size renderers draw: FreeType keeps pixels per em in 16 bits, 65535 at 96 dpi.
    static constexpr float kLargestDrawableSize = 49151.0f;

    const WString& GetName() const { return m_name; }
    float GetSize() const { return m_size; }
    // A size renderers can draw: above 0 and at most kLargestDrawableSize. A font of any other size (a NaN
    // one too) measures and draws nothing, on every back end.
    bool HasDrawableSize() const { return m_size > 0 && m_size <= kLargestDrawableSize; }
    int32_t GetStyle() const { return m_style; }

    // Pixels, measured when first asked for; the ascent is negative. Without a measurement renderer they
    // are 0 and the font stays unmeasured, so that a later call measures it.
    int32_t GetLineHeight() const;
    int32_t GetAscent() const;
    int32_t GetDescent() const;

    // The font list holds the last reference: the font leaves it.
    OVRESULT ReleaseInternalReferences() override;

private:
    LFont(const WString& name, float size, int32_t style);

    // False when there is nothing to measure with yet.
    bool Measure() const;

    const WString m_name;
    const float m_size;
    const int32_t m_style;
    mutable int32_t m_lineHeight = -1;
    mutable int32_t m_ascent = 0;
    mutable int32_t m_descent = 0;
    const int32_t m_uniqueID;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFont);
