#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Renderer/Font.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"
#include "OVFramework/Utilities/Storage/StringT.h"
#include "Platform/Graphics/TextEngine.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace OV {

// A font family found in the font files, with the file of each of its four styles. The families and the
// fonts mapped to them are the program's: filled by a scan, asked by face id. UI thread only.
class LFontFileInfo : public LRefCountedObject {
public:
    enum Slot : int32_t { kRegular = 0, kBold = 1, kItalic = 2, kBoldItalic = 3 };

    // A font of a file: its path and its index in the file (a collection holds several).
    struct Face {
        WString path;
        int32_t index = 0;
    };

    // What a face name that no family carries falls back on, before the error.
    struct Fallbacks {
        // The file the font configuration matches for a name; a family with a slot of that file serves it.
        Platform::Graphics::FontResolver resolver;
        // The application's default font name.
        std::function<WString()> defaultFontName;
    };

    using FamilyList = RCPtrArray<LFontFileInfo, 8, 0>;

    // Empties the families and the map, then reads the "*.ttf" and then the "*.ttc" files of each folder
    // in turn. Files that cannot be read, and missing folders, add nothing.
    static void Scan(const std::vector<WString>& folders);
    // Empties the families and the map.
    static void Clear();
    static const FamilyList& GetFamilies();

    // The face id of the font: family index x 4 + slot. A name no family carries, whose fallbacks find
    // none either, raises.
    static int32_t GetFileID(const ConstRCPtr<LFont>& font, const Fallbacks& fallbacks);
    // The face of an id; an empty path for an id of no family.
    static Face GetFace(int32_t id);

    const WString& GetFamilyName() const { return m_family; }
    const Face& GetSlot(Slot slot) const { return m_faces[slot]; }
    int32_t GetIndex() const { return m_index; }

private:
    LFontFileInfo(const WString& family, int32_t index) : m_family(family), m_index(index) {}

    static void ReadFile(const WString& path);
    // The family's slot, filled from its first stored neighbour when empty.
    Slot Resolve(Slot slot);

    WString m_family;
    Face m_faces[4];
    int32_t m_index;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFontFileInfo);
