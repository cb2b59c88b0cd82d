#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <cstdint>

namespace OV {

// The framework's bitmap: an image of its own, or a part cut out of its owner bitmap.
class LBitmap : public LRefCountedObject {
public:
    // The image the bitmap draws from: its own, or the first one up its chain of owners; null for none.
    const void* GetSourceImage() const {
        const LBitmap* bitmap = this;
        while (!bitmap->m_image && bitmap->m_owner)
            bitmap = bitmap->m_owner.Get();
        return bitmap->m_image;
    }

    // The source image as a key: bitmaps cut from one image share it. 0 for no bitmap.
    static uintptr_t GetHandle(const ConstRCPtr<LBitmap>& bitmap) {
        return bitmap ? reinterpret_cast<uintptr_t>(bitmap->GetSourceImage()) : 0;
    }

protected:
    explicit LBitmap(const void* image) : m_image(image) {}
    explicit LBitmap(const ConstRCPtr<LBitmap>& owner) : m_image(nullptr), m_owner(owner) {}

private:
    const void* m_image;
    ConstRCPtr<LBitmap> m_owner;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LBitmap);
