#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Graphics/ColorT.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>

namespace OV {

// A fill of the skin: one colour, or a gradient between two colours and two points. Only solid colours are
// drawn; a gradient whose end colour equals its colour counts as solid.
class LColorizer : public virtual LRefCountedObject {
public:
    enum Type : int32_t { kSolid = 0, kLinearGradient = 1, kRadialGradient = 2 };

    static RCPtr<LColorizer> Create() { return RCPtr<LColorizer>(new LColorizer()); }

    bool IsGradient() const { return type != kSolid && !(gradientEndColor == color); }

    WString name;
    int32_t type = kSolid;
    // The fill colour, or the gradient's start colour.
    ColorT<float> color;
    // Transparent black when the skin gives none.
    ColorT<float> gradientEndColor;
    float gradientStartX = 0;
    float gradientStartY = 0;
    float gradientEndX = 0;
    float gradientEndY = 0;

private:
    LColorizer() = default;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LColorizer);
