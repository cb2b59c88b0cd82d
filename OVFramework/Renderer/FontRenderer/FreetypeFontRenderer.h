#pragma once

#include "OVFramework/Renderer/FontRenderer/FontFileInfo.h"
#include "OVFramework/Renderer/FontRenderer/FontRenderer.h"

#include <memory>
#include <optional>
#include <vector>

namespace OV {

class FreetypeState;

// The font renderer over FreeType: faces opened from the font files' families through a cache manager of 8
// faces, 16 sizes and 4 MiB; glyphs loaded, boxed and rendered (grey from 8 points, monochrome below),
// kerned, and handed to a glyph processor. The FreeType library, its manager and the font families are the
// program's: the first font renderer makes them, the last one frees them. UI thread only.
class LFreetypeFontRenderer : public LFontRenderer {
public:
    struct Environment {
        // The folders scanned for font files; the system's font folders when not given.
        std::optional<std::vector<WString>> folders;
        // The font configuration's file for a face name; fontconfig's when empty.
        Platform::Graphics::FontResolver resolver;
        // The application's default font name; the desktop's label font when empty.
        std::function<WString()> defaultFontName;
    };

    LFreetypeFontRenderer(const RCPtr<LGlyphProcessor>& drawing, const RCPtr<LGlyphProcessor>& measuring);
    LFreetypeFontRenderer(const RCPtr<LGlyphProcessor>& drawing, const RCPtr<LGlyphProcessor>& measuring,
                          Environment environment);
    ~LFreetypeFontRenderer() override;

    // E_FAIL when FreeType has no size of the font; a face name no family serves raises.
    OVRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, int32_t& lineHeight, int32_t& ascent,
                            int32_t& descent) override;
    // Text is read by code points: a surrogate pair is one character, a lone surrogate U+FFFD. A positive
    // maximum width stops before the first character whose pen would pass it. Answers the UTF-16 units
    // handled from the first index; 0 when FreeType has no size of the font.
    int32_t RenderString(const WString& text, const ConstRCPtr<LFont>& font, LGlyphProcessor& processor,
                         int32_t firstIndex, int32_t maximumWidth, uint32_t flags) override;

private:
    std::shared_ptr<FreetypeState> m_state;
    LFontFileInfo::Fallbacks m_fallbacks;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFreetypeFontRenderer);
