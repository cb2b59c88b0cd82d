#pragma once

#include "OVFramework/Renderer/Bitmap.h"

namespace OV {

// A bitmap over a stand-in image, or cut out of another bitmap.
class LTestBitmap : public LBitmap {
public:
    static RCPtr<LBitmap> Create(const void* image) { return RCPtr<LBitmap>(new LTestBitmap(image)); }
    static RCPtr<LBitmap> Cut(const ConstRCPtr<LBitmap>& owner) {
        return RCPtr<LBitmap>(new LTestBitmap(owner));
    }

private:
    using LBitmap::LBitmap;
};

} // namespace OV
