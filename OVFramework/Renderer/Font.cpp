#include "OVFramework/Renderer/Font.h"

#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"

#include <atomic>
#include <utility>
#include <vector>

namespace OV {

namespace {

std::atomic<int32_t> lastUniqueID{0};

// The interned fonts. The list's reference to a font is internal, so a font leaves the list when its last
// outside holder lets go.
class FontList {
public:
    FontList() = default;
    FontList(const FontList&) = delete;
    FontList& operator=(const FontList&) = delete;

    // At exit the list's references stop being internal first, so that releasing them cannot call back into
    // a list that is going away.
    ~FontList() {
        for (RCPtr<LFont>& font : m_fonts)
            font->RemoveInternalReference();
    }

    std::vector<RCPtr<LFont>>& Fonts() { return m_fonts; }

private:
    std::vector<RCPtr<LFont>> m_fonts;
};

std::vector<RCPtr<LFont>>& Fonts() {
    static FontList list;
    return list.Fonts();
}

} // namespace

LFont::LFont(const WString& name, float size, int32_t style)
    : m_name(name), m_size(size), m_style(style), m_uniqueID(lastUniqueID.fetch_add(1) + 1) {}

RCPtr<LFont> LFont::Create(const WString& name, float size, int32_t style) {
    std::vector<RCPtr<LFont>>& fonts = Fonts();
    for (auto font = fonts.rbegin(); font != fonts.rend(); ++font) {
        const LFont& candidate = **font;
        const bool sameName = candidate.m_name.GetBuffer() == name.GetBuffer() ||
                              candidate.m_name.CompareWithoutCase(name) == 0;
        if (sameName && candidate.m_size == size && candidate.m_style == style)
            return *font;
    }
    RCPtr<LFont> font(new LFont(name, size, style));
    fonts.push_back(font);
    font->AddInternalReference();
    return font;
}

OVRESULT LFont::ReleaseInternalReferences() {
    // The entry that holds this very object: a font whose size is NaN equals no other font, itself included.
    std::vector<RCPtr<LFont>>& fonts = Fonts();
    for (auto font = fonts.begin(); font != fonts.end(); ++font) {
        if (font->Get() == this) {
            RCPtr<LFont> listReference = std::move(*font);
            fonts.erase(font);
            RemoveInternalReference();
            return S_OK;
        }
    }
    return E_FAIL;
}

bool LFont::Measure() const {
    if (m_lineHeight != -1)
        return true;
    const RCPtr<LMeasurementRenderer>& renderer = GetApplicationMeasurementRenderer();
    if (!renderer)
        return false;
    int32_t lineHeight = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    if (Failed(renderer->GetFontMetrics(ConstRCPtr<LFont>(const_cast<LFont*>(this)), lineHeight, ascent,
                                        descent)))
        return false;
    m_lineHeight = lineHeight;
    m_ascent = ascent;
    m_descent = descent;
    return true;
}

int32_t LFont::GetLineHeight() const {
    return Measure() ? m_lineHeight : 0;
}

int32_t LFont::GetAscent() const {
    return Measure() ? m_ascent : 0;
}

int32_t LFont::GetDescent() const {
    return Measure() ? m_descent : 0;
}

} // namespace OV
