#pragma once

#include "OVFramework/ControlBase/VisualPartDescriptor.h"

#include <cstdint>

namespace OV {

// A part placed in a look: the edges it keeps at a distance from the look's edges, and its own size.
class LDockedPart : public virtual LRefCountedObject {
public:
    enum Edge : int32_t { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kAllEdges = 15 };

    static RCPtr<LDockedPart> Create() { return RCPtr<LDockedPart>(new LDockedPart()); }

    // The shared visual part of the part description; null without one.
    RCPtr<LVisualPart> GetVisualPart() const;

    // Null for a colorizer part without a colorizer: such a part draws nothing.
    RCPtr<LVisualPartDescriptor> part;
    // The edges whose offsets were given.
    int32_t edges = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool hasWidth = false;
    int32_t width = 0;
    bool hasHeight = false;
    int32_t height = 0;

private:
    LDockedPart() = default;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LDockedPart);
