#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <cstdint>

namespace OV {

// The framework's font. Every font takes its own serial id when it is made; ids are never reused.
class LFont : public LRefCountedObject {
public:
    LFont(const LFont&) = delete;
    LFont& operator=(const LFont&) = delete;

    // The font's serial id, the first font's being 1; 0 for no font.
    static int32_t GetUniqueID(const ConstRCPtr<LFont>& font) { return font ? font->m_uniqueID : 0; }

protected:
    LFont();

private:
    const int32_t m_uniqueID;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFont);
