/*
 * Loads glyphs with FreeType and feeds them, with pen positions, to a glyph processor. The
 * renderers share one FreetypeState, which owns the library and its cache manager and fills the
 * font family list. A font becomes a face id through LFontFileInfo, LookupSize asks the manager
 * for that face at the font's size, and the manager calls RequestFace when it has to open the
 * file. RenderString then asks the processor about each character and does just the loading,
 * measuring or rendering it wants.
 */
#include "OVFramework/Renderer/FontRenderer/FreetypeFontRenderer.h"

#include "OVFramework/Renderer/FontRenderer/GlyphCoverage.h"
#include "Platform/Graphics/FontDirectories.h"
#include "Platform/Graphics/SystemFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cstdint>
#include <vector>

namespace OV {

// The program's FreeType library and cache manager, with the font families their faces come from.
class FreetypeState {
public:
    // The state the living font renderers share, made (and the folders scanned) when there is none.
    static std::shared_ptr<FreetypeState> Acquire(const std::vector<WString>& folders) {
        // The weak reference does not keep the state alive. Once its last holder is gone, the next
        // call makes a new one and scans again; while one lives, the folders passed in are
        // ignored.
        static std::weak_ptr<FreetypeState> shared;
        std::shared_ptr<FreetypeState> state = shared.lock();
        if (!state) {
            state = std::shared_ptr<FreetypeState>(new FreetypeState(folders));
            shared = state;
        }
        return state;
    }

    ~FreetypeState() {
        // The manager goes before the library, because its cached faces and sizes belong to the
        // library.
        if (m_manager)
            FTC_Manager_Done(m_manager);
        if (m_library)
            FT_Done_FreeType(m_library);
        LFontFileInfo::Clear();
    }
    FreetypeState(const FreetypeState&) = delete;
    FreetypeState& operator=(const FreetypeState&) = delete;

    FTC_Manager GetManager() const { return m_manager; }

    // FreeType forbids a null face id, which face 0 would be: ids are handed over one higher.
    static FTC_FaceID ToFaceID(int32_t id) {
        return reinterpret_cast<FTC_FaceID>(static_cast<intptr_t>(id) + 1);
    }

private:
    explicit FreetypeState(const std::vector<WString>& folders) {
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return;
        }
        // The cache limits are 8 open faces, 16 sizes and 0x400000 bytes (4 MiB). A failure leaves
        // the manager null, which LookupSize answers with no size.
        if (FTC_Manager_New(m_library, 8, 16, 0x400000, &RequestFace, nullptr, &m_manager) != 0)
            m_manager = nullptr;
        LFontFileInfo::Scan(folders);
    }

    // Opens the face of an id, at its index in a collection.
    static FT_Error RequestFace(FTC_FaceID faceId, FT_Library library, FT_Pointer, FT_Face* face) {
        // Undoes the shift made by ToFaceID, so face id 1 opens font id 0. The face opened here is
        // owned by the manager, which closes it.
        const intptr_t id = reinterpret_cast<intptr_t>(faceId) - 1;
        if (id < 0 || id > INT32_MAX)
            return FT_Err_Invalid_Argument;
        const LFontFileInfo::Face file = LFontFileInfo::GetFace(static_cast<int32_t>(id));
        if (file.path.IsEmpty())
            return FT_Err_Cannot_Open_Resource;
        return FT_New_Face(library, file.path.ToUTF8().GetBuffer(), file.index, face);
    }

    FT_Library m_library = nullptr;
    FTC_Manager m_manager = nullptr;
};

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point at index, and the units it takes.
char32_t CodePointAt(std::u16string_view units, size_t index, size_t& length) {
    const char16_t unit = units[index];
    length = 1;
    // A surrogate pair is joined: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 and
    // takes 2 units. A surrogate without its partner takes 1 unit and becomes the replacement
    // character.
    if (unit >= 0xD800 && unit <= 0xDBFF && index + 1 < units.size() && units[index + 1] >= 0xDC00 &&
        units[index + 1] <= 0xDFFF) {
        length = 2;
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[index + 1] - 0xDC00);
    }
    return unit >= 0xD800 && unit <= 0xDFFF ? kReplacementCharacter : unit;
}

// Renders the glyph in place in the mode for the size, else the other one; false when neither works.
bool Render(FT_Glyph& glyph, float pointSize) {
    const bool grey = pointSize >= 8.0f;
    // FT_Glyph_To_Bitmap destroys the old glyph just when it succeeds. After a failure the glyph
    // is intact for the second mode, and in either case the caller still has one glyph to free.
    for (const FT_Render_Mode mode : {grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO,
                                      grey ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL})
        if (FT_Glyph_To_Bitmap(&glyph, mode, nullptr, 1) == 0)
            return true;
    return false;
}

std::vector<WString> SystemFontFolders() {
    std::vector<WString> folders;
    for (const std::string& folder : Platform::Graphics::GetFontDirectories())
        folders.emplace_back(folder.c_str());
    return folders;
}

} // namespace

LFreetypeFontRenderer::LFreetypeFontRenderer(const RCPtr<LGlyphProcessor>& drawing,
                                             const RCPtr<LGlyphProcessor>& measuring)
    : LFreetypeFontRenderer(drawing, measuring, Environment{}) {}

// The folders matter just when this renderer is the one that creates the shared state. The
// resolver and default font name belong to each renderer.
LFreetypeFontRenderer::LFreetypeFontRenderer(const RCPtr<LGlyphProcessor>& drawing,
                                             const RCPtr<LGlyphProcessor>& measuring, Environment environment)
    : LFontRenderer(drawing, measuring),
      m_state(FreetypeState::Acquire(environment.folders ? *environment.folders : SystemFontFolders())) {
    m_fallbacks.resolver = environment.resolver
                               ? std::move(environment.resolver)
                               : Platform::Graphics::FontResolver(&Platform::Graphics::ResolveWithFontconfig);
    m_fallbacks.defaultFontName = environment.defaultFontName ? std::move(environment.defaultFontName) : [] {
        return WString(Platform::Graphics::GetSystemFont().face.c_str());
    };
}

LFreetypeFontRenderer::~LFreetypeFontRenderer() = default;

namespace {

// The FreeType size of the font at 96 dpi, or null.
FT_Size LookupSize(FTC_Manager manager, const LFont& font, int32_t faceId) {
    // The size check also rules out NaN and keeps the conversion to an unsigned integer below in
    // range.
    if (!manager || !font.HasDrawableSize())
        return nullptr;
    FTC_ScalerRec scaler{};
    scaler.face_id = FreetypeState::ToFaceID(faceId);
    scaler.width = 0;
    // With pixel set to 0, the height is in 1/64 point. A 12 point font gives 768, which at 96 dpi
    // is 16 pixels per em; the width of 0 means the same as the height. The size returned belongs
    // to the manager and must not be freed.
    scaler.height = static_cast<FT_UInt>(font.GetSize() * 64);
    scaler.pixel = 0;
    scaler.x_res = 96;
    scaler.y_res = 96;
    FT_Size size = nullptr;
    return FTC_Manager_LookupSize(manager, &scaler, &size) == 0 ? size : nullptr;
}

} // namespace

OVRESULT LFreetypeFontRenderer::GetFontMetrics(const ConstRCPtr<LFont>& font, int32_t& lineHeight,
                                               int32_t& ascent, int32_t& descent) {
    if (!font)
        return E_FAIL;
    const FT_Size size =
        LookupSize(m_state->GetManager(), *font, LFontFileInfo::GetFileID(font, m_fallbacks));
    if (!size)
        return E_FAIL;
    // FreeType's metrics are in 1/64 pixel with y upwards, so they are shifted down and negated.
    // The shift rounds towards minus infinity: an ascender of 992 (15.5) gives -15, a descender of
    // -272 (-4.25) gives 5.
    ascent = -static_cast<int32_t>(size->metrics.ascender >> 6);
    descent = -static_cast<int32_t>(size->metrics.descender >> 6);
    // The line is at least as tall as the em, 16 pixels at 12 points, and, by the next step, as
    // the span from ascent to descent. With the values -15 and 5 and a font height of 18, the
    // result is 20.
    lineHeight = std::max(static_cast<int32_t>(size->metrics.height >> 6),
                          static_cast<int32_t>(96.0f * font->GetSize() / 72.0f));
    lineHeight = std::max(lineHeight, descent - ascent);
    return S_OK;
}

int32_t LFreetypeFontRenderer::RenderString(const WString& text, const ConstRCPtr<LFont>& font,
                                            LGlyphProcessor& processor, int32_t firstIndex,
                                            int32_t maximumWidth, uint32_t flags) {
    // The early exits come before BeginFont, so a processor that gets BeginFont and no exception
    // also gets EndFont.
    if (!font)
        return 0;
    const FT_Size size =
        LookupSize(m_state->GetManager(), *font, LFontFileInfo::GetFileID(font, m_fallbacks));
    if (!size)
        return 0;
    const FT_Face face = size->face;
    const bool kerning = FT_HAS_KERNING(face);
    processor.BeginFont(font, flags);
    const std::u16string_view units = text.GetView();
    // A negative start counts as 0 and one past the end as the end, in which case no glyph is
    // handled and the result is 0.
    const size_t first = std::min(static_cast<size_t>(std::max(firstIndex, 0)), units.size());
    float penX = 0, penY = 0;
    FT_UInt previous = 0;
    size_t index = first;
    for (size_t length = 0; index < units.size(); index += length) {
        GlyphRecord record;
        record.index = static_cast<int32_t>(index);
        record.code = CodePointAt(units, index, length);
        // A status of 0 means the processor has filled in the glyph index and advances itself, so
        // FreeType is not asked. Otherwise the bits tell which parts of the record to fill.
        const int32_t status = processor.QueryGlyph(record);
        const FT_UInt glyphIndex = status != 0 ? FT_Get_Char_Index(face, record.code) : record.glyphIndex;
        // Glyph 0 is the font's missing glyph. Such a character draws nothing and leaves the pen
        // and the kerning partner alone, but it still counts as handled.
        if (glyphIndex == 0)
            continue;
        FT_Glyph glyph = nullptr;
        if (status != 0) {
            if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) != 0 ||
                FT_Get_Glyph(face->glyph, &glyph) != 0)
                continue;
            record.glyphIndex = glyphIndex;
            record.advanceX = static_cast<int32_t>(face->glyph->advance.x);
            record.advanceY = static_cast<int32_t>(face->glyph->advance.y);
        }
        if ((status & (LGlyphProcessor::kMeasure | LGlyphProcessor::kRender)) != 0) {
            FT_BBox box{};
            FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
            record.left = static_cast<int32_t>(box.xMin);
            // FreeType's y axis points up and the record's down, so the edges swap and change
            // sign: yMax 10 and yMin -3 become top -10 and bottom 3.
            record.top = static_cast<int32_t>(-box.yMax);
            record.right = static_cast<int32_t>(box.xMax);
            record.bottom = static_cast<int32_t>(-box.yMin);
        }
        if ((status & LGlyphProcessor::kRender) != 0) {
            if (!Render(glyph, font->GetSize())) {
                FT_Done_Glyph(glyph);
                continue;
            }
            const auto* rendered = reinterpret_cast<FT_BitmapGlyph>(glyph);
            record.bitmap = CopyGlyphCoverage(rendered->bitmap);
            record.bitmapLeft = rendered->left;
            record.bitmapTop = -rendered->top;
        }
        // Kerning needs a previous glyph and comes in 1/64 pixel, so -32 moves the pen half a
        // pixel left. A first glyph reaching left of its origin moves the pen right instead: left
        // -2 starts it at 2, so its ink begins at 0.
        if (kerning && previous != 0) {
            FT_Vector delta{};
            if (FT_Get_Kerning(face, previous, glyphIndex, FT_KERNING_DEFAULT, &delta) == 0)
                penX += static_cast<float>(delta.x) / 64;
        } else if (previous == 0 && record.left < 0) {
            penX -= static_cast<float>(record.left);
        }
        const float advanceX = static_cast<float>(record.advanceX) / 64;
        // The advance decides, not the ink: at pen 95 an advance of 8 exceeds a maximum of 100.
        // Leaving the loop here keeps index on this character, so it is not counted. A maximum of
        // 0 or less sets no limit.
        if (maximumWidth > 0 && penX + advanceX > static_cast<float>(maximumWidth)) {
            if (glyph)
                FT_Done_Glyph(glyph);
            break;
        }
        record.penX = penX;
        record.penY = penY;
        processor.AddGlyph(record);
        // The glyph is freed after AddGlyph has seen the record. It is null when the processor
        // already knew the glyph.
        if (glyph)
            FT_Done_Glyph(glyph);
        penX += advanceX;
        penY += static_cast<float>(record.advanceY) / 64;
        previous = glyphIndex;
    }
    processor.EndFont();
    // Counts UTF-16 units, not glyphs: a letter and a surrogate pair make 3. Adding the result to
    // a valid firstIndex gives the place to go on from.
    return static_cast<int32_t>(std::min(index, units.size()) - first);
}

} // namespace OV
