#pragma once

#include "OVFramework/ControlBase/DockedPart.h"
#include "OVFramework/Utilities/Storage/LRCPtrArray.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"

#include <cstdint>

namespace OV {

// Where a look places its label and in which color: each edge of the text box is a fraction of the look's
// size plus pixels, the alignments place the text inside the box (0 left or top, 1 right or bottom).
struct TextProperties {
    float leftRel = 0;
    int32_t leftAbs = 0;
    float rightRel = 0;
    int32_t rightAbs = 0;
    float hAlign = 0;
    float topRel = 0;
    int32_t topAbs = 0;
    float bottomRel = 0;
    int32_t bottomAbs = 0;
    float vAlign = 0;
};

// One visual state of a control: a client part, the non-client parts around it and the label's place.
class LLookDescriptor : public virtual LRefCountedObject {
public:
    static RCPtr<LLookDescriptor> Create() { return RCPtr<LLookDescriptor>(new LLookDescriptor()); }

    void SetClientPart(const RCPtr<LDockedPart>& part) { clientPart = part; }
    void SetTextProperties(const TextProperties& properties, const RCPtr<LVisualPartDescriptor>& foreground) {
        text = properties;
        textForegroundPart = foreground;
        hasTextProperties = true;
    }

    WString name;
    RCPtr<LDockedPart> clientPart;
    // In document order.
    RCPtrArray<LDockedPart, 1, 0> nonClientParts;
    // Without text properties the look shows no label.
    bool hasTextProperties = false;
    TextProperties text;
    RCPtr<LVisualPartDescriptor> textForegroundPart;
    // Set once an error of a look of this description, while drawing or asked for a colour, went to the
    // debug output: the next ones go unsaid.
    bool errorReported = false;

private:
    LLookDescriptor() = default;
};

// The looks of a control by state index; empty slots are null. Several skins may share one list.
using LookList = LRCPtrArray<LLookDescriptor, 1, 0>;

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LLookDescriptor);
