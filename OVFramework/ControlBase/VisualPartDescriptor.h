#pragma once

#include "OVFramework/Utilities/Graphics/Colorizer.h"

#include <cstdint>

namespace OV {

class LVisualPart;

// An image reference with the rectangle of the image that a part takes.
struct ImageSpec {
    WString reference;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A drawable piece of the skin: a rectangle of an image, or a colorizer fill.
class LVisualPartDescriptor : public virtual LRefCountedObject {
public:
    enum ResizeType : int32_t { kStretch = 0, kTile = 1, kCenter = 2 };

    static RCPtr<LVisualPartDescriptor> Create() {
        return RCPtr<LVisualPartDescriptor>(new LVisualPartDescriptor());
    }
    ~LVisualPartDescriptor() override;

    // The part made from this description, built on first use and shared by every look until the last one
    // lets it go.
    RCPtr<LVisualPart> GetVisualPart();

    WString name;
    // The document source prefix and the lower-cased image file; empty for a colorizer part.
    ImageSpec image;
    int32_t width = 0;
    int32_t height = 0;
    int32_t resizeType = kStretch;
    RCPtr<LColorizer> colorizer;
    float alphaFactor = 1.0f;
    // The document source prefix and the mask file as written; empty when there is no mask.
    ImageSpec mask;

private:
    friend class LVisualPart;

    LVisualPartDescriptor();

    // The cached part; its hold counts as an internal reference of the part.
    RCPtr<LVisualPart> m_visualPart;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LVisualPartDescriptor);
