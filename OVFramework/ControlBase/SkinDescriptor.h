#pragma once

#include "OVFramework/ControlBase/LookDescriptor.h"

#include <cstdint>

namespace OV {

// The looks and font settings of a control, or, for a top-level skin, the skin's default font.
class LSkinDescriptor : public virtual LRefCountedObject {
public:
    static RCPtr<LSkinDescriptor> Create() { return RCPtr<LSkinDescriptor>(new LSkinDescriptor()); }

    WString name;
    // Null when the skin names no look list, or one that is not defined.
    RCPtr<LookList> lookList;
    bool fontInheritsFromParent = false;
    bool fontSizeIsRelative = false;
    // Empty, size 0 and style -1 mean "not given".
    WString fontName;
    float fontSize = 0;
    int32_t fontStyle = -1;

private:
    LSkinDescriptor() = default;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LSkinDescriptor);
