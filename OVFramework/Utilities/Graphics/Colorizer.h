#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Graphics/ColorT.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>

namespace OV {

// A skin's colour for a part: a solid colour, or a gradient towards an end colour. Only solid colours are
// drawn; a gradient whose end colour equals its colour counts as solid.
class LColorizer : public LRefCountedObject {
public:
    enum Type : int32_t { kSolid = 0, kLinearGradient = 1, kRadialGradient = 2 };

    static RCPtr<LColorizer> Create() { return RCPtr<LColorizer>(new LColorizer); }

    bool IsGradient() const { return type != kSolid && !(endColor == color); }

    WString name;
    int32_t type = kSolid;
    ColorT<float> color;
    // Transparent black when the skin gives none.
    ColorT<float> endColor;
    float startX = 0;
    float startY = 0;
    float endX = 0;
    float endY = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LColorizer);
