#pragma once

#include "OVFramework/Renderer/Bitmap.h"
#include "OVFramework/Utilities/Storage/KeyFunctions.h"

#include <cstdint>
#include <string>

namespace OV {

// The renderer that draws through the 2D image library.
class LGDIRenderer {
public:
    // The key of a bitmap scaled to a size: the bitmap (held) and the size in pixels. Bitmaps cut from
    // one image hash alike, so all sizes of a sprite sheet's parts share the buckets of that image.
    template <int NBits>
    struct CashableBitmapDescriptor {
        ConstRCPtr<LBitmap> bitmap;
        int32_t width = 0;
        int32_t height = 0;

        // Equal when the same bitmap object has the same size.
        friend bool operator==(const CashableBitmapDescriptor&, const CashableBitmapDescriptor&) = default;

        static uint32_t GetHashBits(const CashableBitmapDescriptor& key) {
            return GetBits<NBits, 4>(LBitmap::GetHandle(key.bitmap));
        }
    };
};

template <int NBits>
struct TypeName<LGDIRenderer::CashableBitmapDescriptor<NBits>> {
    static std::string Get() {
        return "struct " +
               TemplateTypeName("OV::LGDIRenderer::CashableBitmapDescriptor", {std::to_string(NBits)});
    }
};

} // namespace OV
