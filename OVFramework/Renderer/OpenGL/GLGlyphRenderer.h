#pragma once

#include "OVFramework/Renderer/FontRenderer/GlyphProcessor.h"
#include "OVFramework/Renderer/OpenGL/GLTexture.h"
#include "OVFramework/Utilities/Storage/HashedList.h"
#include "OVFramework/Utilities/Storage/KeyFunctions.h"
#include "OVFramework/Utilities/Storage/PurgableObjectCache.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OV {

// The glyph processor of the OpenGL back end: per font, an 8-bit atlas 512 pixels wide into which each
// character is rendered once, uploaded as an alpha texture and drawn from as textured quads; and the bounds
// of what it was given. A drawing pass collects its glyphs' quads and draws them in one go when the font
// ends, after one upload of what the pass added to the atlas: a driver that copies memory under each draw
// does so once per string. Measuring needs no GL. UI thread only.
class LGLGlyphRenderer : public LGlyphProcessor {
public:
    static constexpr int32_t kAtlasWidth = 512;
    static constexpr int32_t kFontEntries = 16;

    // A glyph of a cached font: its box and advance, and where its bitmap lies in the atlas.
    struct CachedGlyph {
        uint32_t code = 0;
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        int32_t advanceX = 0;
        int32_t advanceY = 0;
        uint32_t glyphIndex = 0;
        // The bitmap: its place from the pen, its size, and where it lies in the atlas.
        int32_t bitmapLeft = 0;
        int32_t bitmapTop = 0;
        int32_t bitmapWidth = 0;
        int32_t bitmapHeight = 0;
        int32_t atlasX = 0;
        int32_t atlasY = 0;
        // False for a glyph too wide for the atlas: it draws nothing.
        bool placed = false;
    };

    // A font's atlas texture and glyph table.
    class LCachedFont : public LGLTexture {
    public:
        static uint32_t GetCode(const CachedGlyph& glyph) { return glyph.code; }
        static uint32_t GetCodeBits(const uint32_t& code) { return code & 255; }
        using GlyphTable = HashedList<CachedGlyph, uint32_t, &GetCode, 8, &GetCodeBits>;

        // An evicted font's texture name goes to retired, to be deleted where its context is current.
        LCachedFont(const ConstRCPtr<LFont>& font, std::shared_ptr<std::vector<uint32_t>> retired);
        ~LCachedFont() override;

        // Null when the code is not cached.
        const CachedGlyph* Find(uint32_t code) const;
        // Keeps the glyph, its bitmap placed in the atlas when it fits.
        void Add(CachedGlyph glyph, const LPixelBuffer<unsigned char>* bitmap);
        // Uploads the atlas when it changed since the last upload.
        void UploadAtlas();

        const ConstRCPtr<LFont>& GetFont() const { return m_font; }
        // Null before the first glyph.
        const LPixelBuffer<unsigned char>* GetAtlas() const { return m_atlas.Get(); }
        const GlyphTable& GetGlyphs() const { return m_glyphs; }
        int32_t GetRowsUsed() const { return m_rowsUsed; }
        bool HasPendingUpload() const { return m_dirty.width > kEmpty && m_dirty.height > kEmpty; }

    private:
        static constexpr float kEmpty = 1.1920929e-7f;

        // Makes room for a width x height block in the current row or a new one; the atlas grows to hold it.
        // False when the atlas cannot have the rows.
        bool Reserve(int32_t width, int32_t height);

        ConstRCPtr<LFont> m_font;
        RCPtr<LPixelBuffer<unsigned char>> m_atlas;
        int32_t m_rowsUsed = 0;
        int32_t m_column = 0;
        int32_t m_rowHeight = 0;
        RectT<float> m_dirty{};
        GlyphTable m_glyphs;
        std::shared_ptr<std::vector<uint32_t>> m_retired;
    };

    static uint32_t GetFontHashBits(const int32_t& id) { return GetBits<8, 4>(id); }
    using FontCache = PurgableObjectCache<LCachedFont, int32_t, int32_t, &GetSelf<int32_t>, 8,
                                          &LGLGlyphRenderer::GetFontHashBits>;

    LGLGlyphRenderer();

    void BeginFont(const ConstRCPtr<LFont>& font, uint32_t flags) override;
    void EndFont() override;
    // 7 without a current font, as for a glyph not cached.
    int32_t QueryGlyph(GlyphRecord& record) override;
    void AddGlyph(GlyphRecord& record) override;
    GlyphBounds GetBounds() const override { return m_bounds; }

    // Deletes the textures of fonts evicted since the last call; the renderer's context must be current.
    void DeleteRetiredTextures();
    // The font of the pass under way; null outside BeginFont and EndFont.
    LCachedFont* GetCurrentFont() const { return m_current.Get(); }

private:
    FontCache m_fonts{kFontEntries};
    RCPtr<LCachedFont> m_current;
    uint32_t m_flags = 0;
    // The quads of the drawing pass under way, drawn when its font ends.
    std::vector<LGLTexture::Quad> m_quads;
    GlyphBounds m_bounds;
    std::shared_ptr<std::vector<uint32_t>> m_retired;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LGLGlyphRenderer);
OV_CLASS_TYPE_NAME(OV::LGLGlyphRenderer::LCachedFont);
