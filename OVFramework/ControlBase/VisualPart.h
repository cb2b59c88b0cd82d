#pragma once

#include "OVFramework/ControlBase/VisualPartDescriptor.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "OVFramework/Utilities/Graphics/PointT.h"

#include <cstdint>

namespace OV {

// A drawable piece of the skin as looks use it: a bitmap (a rectangle of a skin image, colorized where the
// skin says so) or a plain colour fill. One part serves every look made from the same description.
class LVisualPart : public virtual LRefCountedObject {
public:
    // A part of its own, not the description's shared one, at full alpha: what a control lays over a look's
    // main part at run time.
    static RCPtr<LVisualPart> CreateUnshared(LVisualPartDescriptor& descriptor);
    // A part of its own that stretches the bitmap over its place: a picture, such as an item's icon, that a
    // control shows in its looks at run time.
    static RCPtr<LVisualPart> CreateFromBitmap(const RCPtr<LBitmap>& bitmap);

    // Draws the part at the size, rounded to whole pixels, at the origin. A colour fill without colorizer
    // raises a runtime error. 0.
    virtual OVRESULT Draw(LRenderer& renderer, const PointT<float>& size);
    // The packed colour of a pixel of the part at its own size; transparent white outside it.
    uint32_t GetColorAtPoint(int32_t x, int32_t y) const;
    // The packed colour under a point of the part drawn at the size; transparent white outside it.
    uint32_t GetColorAtPoint(const PointT<float>& point, const PointT<float>& drawnSize) const;

    const WString& GetName() const { return m_name; }
    // Null for a colour fill.
    const RCPtr<LBitmap>& GetBitmap() const { return m_bitmap; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetResizeType() const { return m_resizeType; }
    const RCPtr<LColorizer>& GetColorizer() const { return m_colorizer; }
    float GetAlphaFactor() const { return m_alphaFactor; }
    const RCPtr<LBitmap>& GetMask() const { return m_mask; }

    // The last outside holder let go: the description drops its cache, and the part goes.
    OVRESULT ReleaseInternalReferences() override;

private:
    friend class LVisualPartDescriptor;

    LVisualPart(LVisualPartDescriptor& descriptor, float alphaFactor);
    explicit LVisualPart(const RCPtr<LBitmap>& bitmap);

    WString m_name;
    RCPtr<LBitmap> m_bitmap;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_resizeType = LVisualPartDescriptor::kStretch;
    RCPtr<LColorizer> m_colorizer;
    float m_alphaFactor = 1.0f;
    RCPtr<LBitmap> m_mask;
    // The description that caches the part, cleared when either lets go of the other; null for an
    // unshared part.
    LVisualPartDescriptor* m_descriptor;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LVisualPart);
