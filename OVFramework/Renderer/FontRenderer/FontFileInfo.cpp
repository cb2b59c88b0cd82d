/*
 * Builds the program-wide list of font families from the names in font files and turns fonts into
 * face ids and ids back into files. A scan groups the faces it reads by family name, each family
 * holding four style slots. GetFileID finds a font's family, remembers it in the shared map and
 * packs the family's list position and the slot into one number, which GetFace unpacks. Ids
 * therefore hold just until the next Clear or Scan, after which positions start again at 0.
 */
#include "OVFramework/Renderer/FontRenderer/FontFileInfo.h"

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/Renderer/FontRenderer/FontNameTable.h"
#include "OVFramework/Utilities/Storage/OVFile.h"
#include "OVFramework/Utilities/Storage/RCPtrMap.h"
#include "OVFramework/Utilities/Storage/StringArrayT.h"

#include <limits>

namespace OV {

namespace {

struct Families {
    LFontFileInfo::FamilyList list;
    RCPtrMap<LFont, LFontFileInfo, 8> map;
};

Families& Program() {
    static Families families;
    return families;
}

// Expects the subfamily already lower-cased, as ReadFontNames delivers it. Whatever matches none
// of the names below, such as "light", counts as regular.
LFontFileInfo::Slot SlotOfSubfamily(const std::u16string& subfamily) {
    // Oblique faces serve italic requests, as italic ones would.
    if (subfamily == u"bold")
        return LFontFileInfo::kBold;
    if (subfamily == u"italic" || subfamily == u"oblique")
        return LFontFileInfo::kItalic;
    if (subfamily == u"bold italic" || subfamily == u"bold oblique")
        return LFontFileInfo::kBoldItalic;
    return LFontFileInfo::kRegular;
}

// The newest family of that exact name, or null.
LFontFileInfo* FindFamily(const WString& name) {
    const LFontFileInfo::FamilyList& list = Program().list;
    for (uint32_t index = list.GetCount(); index-- > 0;)
        if ((*list.GetItem(index))->GetFamilyName() == name)
            return list.GetItem(index)->Get();
    return nullptr;
}

// The family with a slot of the file the font configuration gives for the name, or null.
LFontFileInfo* FindFamilyOfMatch(const LFont& font, const Platform::Graphics::FontResolver& resolver) {
    if (!resolver)
        return nullptr;
    const Platform::Graphics::FontFile file =
        resolver(font.GetName().ToUTF8().GetBuffer(), (font.GetStyle() & LFont::kBold) != 0,
                 (font.GetStyle() & LFont::kItalic) != 0);
    if (file.path.empty())
        return nullptr;
    // The match is by path text and index, so the resolver has to spell the path the way the scan
    // stored it.
    const WString path(file.path.c_str());
    const LFontFileInfo::FamilyList& list = Program().list;
    for (uint32_t index = 0; index < list.GetCount(); ++index) {
        LFontFileInfo& family = **list.GetItem(index);
        for (const LFontFileInfo::Slot slot : {LFontFileInfo::kRegular, LFontFileInfo::kBold,
                                               LFontFileInfo::kItalic, LFontFileInfo::kBoldItalic})
            if (family.GetSlot(slot).path == path && family.GetSlot(slot).index == file.index)
                return &family;
    }
    return nullptr;
}

} // namespace

const LFontFileInfo::FamilyList& LFontFileInfo::GetFamilies() {
    return Program().list;
}

void LFontFileInfo::Clear() {
    Program().map.RemoveAll();
    Program().list.SetCount(0);
}

void LFontFileInfo::Scan(const std::vector<WString>& folders) {
    Clear();
    for (const WString& folder : folders) {
        // The order of folders and patterns sets precedence: ReadFile never overwrites a filled
        // slot, so an earlier folder beats a later one, and within a folder a .ttf beats a .ttc.
        for (const char16_t* pattern : {u"*.ttf", u"*.ttc"}) {
            StringArrayT<char16_t, char> files;
            File::EnumerateFiles(folder, pattern, files);
            for (uint32_t index = 0; index < files.GetCount(); ++index)
                ReadFile(*files.GetItem(index));
        }
    }
}

void LFontFileInfo::ReadFile(const WString& path) {
    std::vector<FontFaceName> names;
    try {
        File file(path, WString(), File::OpenRead | File::OpenRegularOnly);
        names = ReadFontNames(file.GetLength(), [&file](uint64_t offset, uint8_t* out, uint32_t size) {
            // File::Read takes signed 32-bit sizes and offsets. Larger values are refused here,
            // since the casts below would change them.
            if (offset > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
                size > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
                return false;
            return file.Read(out, static_cast<int32_t>(size), static_cast<int32_t>(offset)) ==
                   static_cast<int32_t>(size);
        });
    } catch (const std::exception&) {
        // A file that cannot be opened or read names no family.
        return;
    }
    FamilyList& list = Program().list;
    for (const FontFaceName& name : names) {
        const WString family(name.family.c_str());
        LFontFileInfo* info = nullptr;
        for (uint32_t index = 0; index < list.GetCount() && !info; ++index)
            if ((*list.GetItem(index))->GetFamilyName() == family)
                info = list.GetItem(index)->Get();
        if (!info) {
            // The index is the list's count before the addition, so it equals the family's
            // position in the list. GetFace relies on this when it looks a family up by id.
            RCPtr<LFontFileInfo> added(new LFontFileInfo(family, static_cast<int32_t>(list.GetCount())));
            list.Add(added);
            info = added.Get();
        }
        Face& face = info->m_faces[SlotOfSubfamily(name.subfamily)];
        // The first file found keeps the slot.
        if (face.path.IsEmpty())
            face = {path, name.index};
    }
}

LFontFileInfo::Slot LFontFileInfo::Resolve(Slot slot) {
    // Each row belongs to the requested slot and lists the substitutes in order of preference. An
    // italic request (row 2) tries bold italic, then regular, then bold.
    static constexpr Slot kOrder[4][3] = {{kBold, kItalic, kBoldItalic},
                                          {kBoldItalic, kRegular, kItalic},
                                          {kBoldItalic, kRegular, kBold},
                                          {kBold, kItalic, kRegular}};
    if (m_faces[slot].path.IsEmpty())
        for (const Slot other : kOrder[slot])
            if (!m_faces[other].path.IsEmpty()) {
                // The substitute is copied into the requested slot, and that slot is what the
                // caller gets, so GetFace later finds a path under the id. With just a regular
                // file in family 3, a bold request fills slot 1 and its id is 3 * 4 + 1 = 13.
                m_faces[slot] = m_faces[other];
                break;
            }
    return slot;
}

int32_t LFontFileInfo::GetFileID(const ConstRCPtr<LFont>& font, const Fallbacks& fallbacks) {
    Families& families = Program();
    LFontFileInfo* family = font ? families.map.GetValue(font).Get() : nullptr;
    // The lookups run from most to least specific: the font's own name, the configured match, then
    // the default name. Whichever succeeds is stored for the font, so later calls skip the search.
    if (font && !family) {
        family = FindFamily(font->GetName());
        if (!family)
            family = FindFamilyOfMatch(*font, fallbacks.resolver);
        if (!family && fallbacks.defaultFontName)
            family = FindFamily(fallbacks.defaultFontName());
        if (family)
            families.map.SetValue(font, RCPtr<LFontFileInfo>(family));
    }
    if (!family)
        Raise(ErrorKind::Runtime, {},
              {"OV::LFontFileInfo::GetFileID", "Renderer\\FontRenderer\\FontFileInfo", 464});
    // The bold and italic style bits have the same values as the slots, so masking is enough. Bold
    // with underline, 1 + 4 = 5, gives slot 1.
    const auto slot = static_cast<Slot>(font->GetStyle() & (LFont::kBold | LFont::kItalic));
    return family->m_index * 4 + family->Resolve(slot);
}

LFontFileInfo::Face LFontFileInfo::GetFace(int32_t id) {
    const FamilyList& list = Program().list;
    // The sign is tested before the cast to unsigned. For id 13, 13 >> 2 = 3 is the family and 13
    // & 3 = 1 the slot.
    if (id < 0 || static_cast<uint32_t>(id >> 2) >= list.GetCount())
        return {};
    return (*list.GetItem(static_cast<uint32_t>(id >> 2)))->m_faces[id & 3];
}

} // namespace OV
