#include "OVFramework/Renderer/OpenGL/GLGlyphRenderer.h"

#include "OVFramework/Renderer/OpenGL/GLFunctions.h"

#include <algorithm>
#include <cstring>

namespace OV {

namespace {

// The smallest power of two at least that high; 0 above what an atlas can have.
int32_t AtlasPowerOfTwoAtLeast(int64_t height) {
    int64_t power = 1;
    while (power < height)
        power *= 2;
    return power > (int64_t{1} << 30) ? 0 : static_cast<int32_t>(power);
}

// Grows into to cover area; an empty rectangle covers nothing.
void Include(RectT<float>& into, const RectT<float>& area) {
    if (into.width <= 0 || into.height <= 0) {
        into = area;
        return;
    }
    const float left = std::min(into.x, area.x), top = std::min(into.y, area.y);
    const float right = std::max(into.x + into.width, area.x + area.width);
    const float bottom = std::max(into.y + into.height, area.y + area.height);
    into = {left, top, right - left, bottom - top};
}

} // namespace

LGLGlyphRenderer::LCachedFont::LCachedFont(const ConstRCPtr<LFont>& font,
                                           std::shared_ptr<std::vector<uint32_t>> retired)
    : m_font(font), m_retired(std::move(retired)) {
    // The first row is as high as the font's size, so that the atlas starts with that height.
    Reserve(0, font && font->HasDrawableSize() ? static_cast<int32_t>(font->GetSize()) : 0);
}

LGLGlyphRenderer::LCachedFont::~LCachedFont() {
    // Evicted while another context, or none, may be current: the renderer deletes the texture later.
    if (GetName() != 0 && m_retired)
        m_retired->push_back(TakeName());
}

const LGLGlyphRenderer::CachedGlyph* LGLGlyphRenderer::LCachedFont::Find(uint32_t code) const {
    static const CachedGlyph none{};
    const CachedGlyph& found = m_glyphs.Find(code, none);
    return &found == &none ? nullptr : &found;
}

bool LGLGlyphRenderer::LCachedFont::Reserve(int32_t width, int32_t height) {
    if (m_column + width >= kAtlasWidth) {
        // The block opens the new row, which is as high as the block.
        m_column = 0;
        m_rowsUsed += m_rowHeight;
        m_rowHeight = height;
    } else {
        m_rowHeight = std::max(m_rowHeight, height);
    }
    const int64_t needed = int64_t{m_rowsUsed} + m_rowHeight;
    if (m_atlas && needed <= m_atlas->GetHeight())
        return true;
    const int32_t rows = AtlasPowerOfTwoAtLeast(needed);
    if (rows == 0)
        return false;
    if (!m_atlas)
        m_atlas = LPixelBuffer<unsigned char>::Create(kAtlasWidth, rows, kAtlasWidth, nullptr);
    else if (m_atlas->SetHeight(rows) != S_OK)
        return false;
    m_dirty = {0, 0, static_cast<float>(kAtlasWidth), static_cast<float>(rows)};
    return true;
}

void LGLGlyphRenderer::LCachedFont::Add(CachedGlyph glyph, const LPixelBuffer<unsigned char>* bitmap) {
    glyph.placed = false;
    const int32_t width = bitmap ? bitmap->GetWidth() : 0, height = bitmap ? bitmap->GetHeight() : 0;
    // A glyph wider than a row would be copied past it: it gets no place.
    if (bitmap && width >= 0 && height >= 0 && width + 2 <= kAtlasWidth && Reserve(width + 2, height + 2)) {
        glyph.bitmapWidth = width;
        glyph.bitmapHeight = height;
        glyph.atlasX = m_column + 1;
        glyph.atlasY = m_rowsUsed + 1;
        if (width > 0)
            for (int32_t y = 0; y < height; ++y)
                std::memcpy(m_atlas->GetPixelAddress(glyph.atlasX, glyph.atlasY + y),
                            bitmap->GetPixelAddress(0, y), static_cast<size_t>(width));
        Include(m_dirty, {static_cast<float>(glyph.atlasX - 1), static_cast<float>(glyph.atlasY - 1),
                          static_cast<float>(width + 2), static_cast<float>(height + 2)});
        m_column += width + 2;
        glyph.placed = true;
    }
    m_glyphs.Add(glyph);
}

void LGLGlyphRenderer::LCachedFont::UploadAtlas() {
    if (!m_atlas || !HasPendingUpload())
        return;
    Upload({GL_ALPHA, GL_UNSIGNED_BYTE, m_atlas->GetPixelAddress(0, 0), kAtlasWidth, m_atlas->GetHeight(),
            kAtlasWidth, 1},
           GL_ALPHA, kNearest);
    m_dirty = {};
}

LGLGlyphRenderer::LGLGlyphRenderer() : m_retired(std::make_shared<std::vector<uint32_t>>()) {}

void LGLGlyphRenderer::BeginFont(const ConstRCPtr<LFont>& font, uint32_t flags) {
    m_flags = flags;
    m_bounds = {};
    m_current = nullptr;
    m_quads.clear();
    if (!font)
        return;
    ConstRCPtr<LCachedFont>& entry = m_fonts.Lookup(LFont::GetUniqueID(font), false);
    if (!entry)
        entry = ConstRCPtr<LCachedFont>(new LCachedFont(font, m_retired));
    // The cache holds fonts as constants; every one of them is this renderer's own.
    m_current = RCPtr<LCachedFont>(const_cast<LCachedFont*>(entry.Get()));
    if ((flags & kUpload) != 0)
        m_current->UploadAtlas();
}

void LGLGlyphRenderer::EndFont() {
    if (m_current && !m_quads.empty()) {
        if ((m_flags & kUpload) != 0)
            m_current->UploadAtlas();
        m_current->Draw(m_quads);
    }
    m_quads.clear();
    m_current = nullptr;
}

int32_t LGLGlyphRenderer::QueryGlyph(GlyphRecord& record) {
    const CachedGlyph* cached = m_current ? m_current->Find(record.code) : nullptr;
    if (!cached)
        return kLoad | kMeasure | kRender;
    record.left = cached->left;
    record.top = cached->top;
    record.right = cached->right;
    record.bottom = cached->bottom;
    record.advanceX = cached->advanceX;
    record.advanceY = cached->advanceY;
    record.glyphIndex = cached->glyphIndex;
    return 0;
}

void LGLGlyphRenderer::AddGlyph(GlyphRecord& record) {
    if (!m_current)
        return;
    const CachedGlyph* cached = m_current->Find(record.code);
    if (!cached) {
        m_current->Add({record.code, record.left, record.top, record.right, record.bottom, record.advanceX,
                        record.advanceY, record.glyphIndex, record.bitmapLeft, record.bitmapTop},
                       record.bitmap.Get());
        cached = m_current->Find(record.code);
    }
    if ((m_flags & kDraw) != 0 && cached->placed && cached->bitmapWidth > 0 && cached->bitmapHeight > 0) {
        // The bitmap is drawn where it lies from the pen, at its own size: a monochrome one may be smaller
        // than the box and not at its corner, and what lies beside it in the atlas is another glyph's.
        // The line's top lies at y = 0: the baseline is the ascent below it.
        const auto ascent = static_cast<float>(m_current->GetFont()->GetAscent());
        const auto width = static_cast<float>(cached->bitmapWidth);
        const auto height = static_cast<float>(cached->bitmapHeight);
        m_quads.push_back(
            {{static_cast<float>(cached->atlasX), static_cast<float>(cached->atlasY), width, height},
             {static_cast<float>(cached->bitmapLeft) + record.penX,
              static_cast<float>(cached->bitmapTop) - (ascent + record.penY), width, height}});
    }
    if ((m_flags & kAccumulateBounds) != 0) {
        const auto height = static_cast<float>(cached->bottom - cached->top);
        const float top = static_cast<float>(cached->top) + record.penY;
        m_bounds.left = std::min(m_bounds.left, record.penX);
        m_bounds.top = std::min(m_bounds.top, top);
        m_bounds.right = std::max(m_bounds.right, record.penX + static_cast<float>(cached->advanceX) / 64);
        m_bounds.bottom = std::max(m_bounds.bottom, top + height);
    }
}

void LGLGlyphRenderer::DeleteRetiredTextures() {
    if (m_retired->empty())
        return;
    glDeleteTextures(static_cast<GLsizei>(m_retired->size()), m_retired->data());
    m_retired->clear();
}

} // namespace OV
