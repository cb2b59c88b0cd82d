#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>
#include <initializer_list>

namespace OV {

// The layout rules of one control. Positions and sizes refer to frame 0 (the parent as a whole, or the
// screen), frame 1 (the parent's client area, or the active window) or a sibling by name.
class LLayoutDescriptor : public virtual LRefCountedObject {
public:
    enum PositionReference : int32_t { kPositionFrame0 = 0, kPositionFrame1 = 1, kPositionSibling = 2 };
    enum SizeReference : int32_t { kSizeFrame0 = 0, kSizeFrame1 = 1, kSizeFixed = 2, kSizeSibling = 3 };
    enum TextOverflow : int32_t { kClip = 0, kExpand = 1, kWrap = 2 };

    struct PositionRule {
        // Which point of the control the position names: 0 the left or top edge, 1 the right or bottom edge.
        float anchor = 0;
        int32_t reference = kPositionFrame1;
        WString referenceName;
        float relative = 0;
        double absolute = 0;

        friend bool operator==(const PositionRule&, const PositionRule&) = default;
    };
    struct SizeRule {
        int32_t reference = kSizeFixed;
        WString referenceName;
        float relative = 0;
        double absolute = 0;

        friend bool operator==(const SizeRule&, const SizeRule&) = default;
    };
    // A minimum or maximum: the absolute value alone, or relative to a child by name ("Children": all).
    struct SizeLimitRule {
        bool named = false;
        WString referenceName;
        float relative = 0;
        double absolute = 0;

        friend bool operator==(const SizeLimitRule&, const SizeLimitRule&) = default;
    };

    static RCPtr<LLayoutDescriptor> Create() { return RCPtr<LLayoutDescriptor>(new LLayoutDescriptor()); }
    // A new record with the same rules, for a control that changes its own.
    RCPtr<LLayoutDescriptor> Copy() const { return RCPtr<LLayoutDescriptor>(new LLayoutDescriptor(*this)); }

    // Position and size rules that name the old name name the new one; the limits keep theirs.
    void RenameReference(const WString& oldName, const WString& newName) {
        if (oldName.IsEmpty())
            return;
        for (WString* name : {&xPosition.referenceName, &yPosition.referenceName, &xSize.referenceName,
                              &ySize.referenceName}) {
            if (*name == oldName)
                *name = newName;
        }
    }

    // Copies of one axis's rules (0 X, 1 Y), and their replacement; E_INVALIDARG for any other axis.
    OVRESULT GetAxisSpecs(int32_t axis, PositionRule& position, SizeRule& size, bool& docked) const {
        if (axis != 0 && axis != 1)
            return E_INVALIDARG;
        position = axis == 0 ? xPosition : yPosition;
        size = axis == 0 ? xSize : ySize;
        docked = axis == 0 ? xDocked : yDocked;
        return S_OK;
    }
    OVRESULT SetAxisSpecs(int32_t axis, const PositionRule& position, const SizeRule& size, bool docked) {
        if (axis != 0 && axis != 1)
            return E_INVALIDARG;
        (axis == 0 ? xPosition : yPosition) = position;
        (axis == 0 ? xSize : ySize) = size;
        (axis == 0 ? xDocked : yDocked) = docked;
        return S_OK;
    }
    OVRESULT GetSizeLimitSpecs(int32_t axis, SizeLimitRule& minimum, SizeLimitRule& maximum) const {
        if (axis != 0 && axis != 1)
            return E_INVALIDARG;
        minimum = axis == 0 ? xMinimum : yMinimum;
        maximum = axis == 0 ? xMaximum : yMaximum;
        return S_OK;
    }
    OVRESULT SetSizeLimitSpecs(int32_t axis, const SizeLimitRule& minimum, const SizeLimitRule& maximum) {
        if (axis != 0 && axis != 1)
            return E_INVALIDARG;
        (axis == 0 ? xMinimum : yMinimum) = minimum;
        (axis == 0 ? xMaximum : yMaximum) = maximum;
        return S_OK;
    }

    bool clipToParent = true;
    int32_t zOrder = 0;
    // A negative tab stop makes the control unfocusable.
    int32_t tabStop = 0;
    bool visible = true;
    // Not set by the document; the control changes it.
    bool enabled = true;
    bool xDocked = false;
    bool yDocked = false;
    PositionRule xPosition;
    PositionRule yPosition;
    SizeRule xSize{kSizeFixed, WString(), 0, 16};
    SizeRule ySize{kSizeFixed, WString(), 0, 40};
    SizeLimitRule xMinimum;
    SizeLimitRule yMinimum;
    SizeLimitRule xMaximum;
    SizeLimitRule yMaximum;
    // Kept and copied with the rules; nothing interprets it.
    WString textDecoration;
    int32_t textOverflowX = kClip;
    int32_t textOverflowY = kClip;
    // Siblings are laid out in this order.
    int32_t layoutOrder = 0;

private:
    LLayoutDescriptor() = default;
    LLayoutDescriptor(const LLayoutDescriptor&) = default;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LLayoutDescriptor);
