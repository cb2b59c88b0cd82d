#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Graphics/ColorT.h"
#include "OVFramework/Utilities/Graphics/Colorizer.h"
#include "OVFramework/Utilities/Graphics/RectT.h"
#include "OVFramework/Utilities/Storage/StringT.h"
#include "Platform/Graphics/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace OV {

class LBitmapData;

// The framework's image: one of its own, or a rectangle of its owner's (a sprite cut from a sheet). Named
// bitmaps are loaded once and shared through a registry that lets go of a bitmap with its last outside
// holder. Used on the UI thread only.
class LBitmap : public LRefCountedObject {
public:
    // Pixel reads report their last failure here, as the image library did.
    enum Status : int32_t { kOk = 0, kInvalidParameter = 2 };

    // The bytes of an embedded resource by type and name (the name as written, "::" included); nothing
    // when the program has none.
    using ResourceFinder = std::function<std::optional<std::span<const unsigned char>>(
        std::string_view type, std::string_view name)>;
    // Where "::" names are looked up; without a finder they load nothing.
    static void SetResourceFinder(ResourceFinder finder);

    // The registered bitmap of the name, else a newly decoded and registered one; empty when nothing could
    // be decoded. "::" names embedded PNG resources of type "GDIPLUS" (letter case does not count); any
    // other name is a PNG file, known by its resolved path (a path that does not resolve loads nothing).
    static RCPtr<LBitmap> Load(const WString& name);

    // A bitmap of the size in the colour; sizes of 0 or less raise a runtime error.
    static RCPtr<LBitmap> CreateFilledBitmap(int32_t width, int32_t height, const ColorT<float>& color);
    // A solid colorizer fills a bitmap with its colour, its alpha times alpha; gradients are not supported.
    // No colorizer, or a size of 0 or less, raises a runtime error.
    static RCPtr<LBitmap> CreateColorizedBitmap(const ConstRCPtr<LColorizer>& colorizer, float alpha,
                                                int32_t width, int32_t height);
    // Always raises its domain error: gradients are not drawn.
    [[noreturn]] static RCPtr<LBitmap> CreateGradientFilledBitmap(int32_t width, int32_t height,
                                                                  const ConstRCPtr<LColorizer>& colorizer,
                                                                  float alpha);
    // The colorized bitmap of a skin part: a colorized copy of its image or of its mask, or a colour fill
    // of the size when it has neither; both at once raise a domain error, no colorizer ApplyColorizer's
    // runtime error. The shared image and mask stay as they are.
    static RCPtr<LBitmap> CreatePartBitmap(const ConstRCPtr<LColorizer>& colorizer, float alpha,
                                           int32_t width, int32_t height, const ConstRCPtr<LBitmap>& image,
                                           const ConstRCPtr<LBitmap>& mask);
    // Blends the solid colour (its alpha times alpha) into the bitmap's pixels in place, keeping each
    // pixel's alpha. A missing bitmap, image or colorizer raises a runtime error; a gradient its domain
    // error.
    static void ApplyColorizer(const RCPtr<LBitmap>& bitmap, const ConstRCPtr<LColorizer>& colorizer,
                               float alpha);

    // A rectangle relative to this one; a width or height of 0 or less means the whole of this bitmap.
    // Not cut to the image: reads and draws check every pixel instead.
    RCPtr<LBitmap> CreateSubBitmap(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // A bitmap owning a copy of this one's pixels; without an image when the rectangle is not wholly inside
    // the image.
    RCPtr<LBitmap> Clone() const;
    // Each channel from 0 to 1; outside the image (0, 0, 0, 0), with the status recorded.
    ColorT<float> GetPixel(int32_t x, int32_t y) const;
    Status GetLastStatus() const { return m_lastStatus; }
    // Read access to the pixels; a sub-bitmap gives its owner's.
    RCPtr<LBitmapData> LockPixels() const;

    const RectT<int32_t>& GetRect() const { return m_rect; }
    int32_t GetWidth() const { return m_rect.width; }
    int32_t GetHeight() const { return m_rect.height; }
    const WString& GetName() const { return m_name; }
    const ConstRCPtr<LBitmap>& GetOwner() const { return m_owner; }
    // The image the bitmap draws from: its own, or its owner's; null for none.
    const Platform::Graphics::Image* GetSourceImage() const {
        return m_owner ? m_owner->GetSourceImage() : m_image.get();
    }
    // The source image as a key: bitmaps cut from one image share it. 0 for no bitmap.
    static uintptr_t GetHandle(const ConstRCPtr<LBitmap>& bitmap) {
        return bitmap ? reinterpret_cast<uintptr_t>(bitmap->GetSourceImage()) : 0;
    }

    ~LBitmap() override;
    // Leaves the registry when only its reference is left.
    OVRESULT ReleaseInternalReferences() override;

private:
    friend class LBitmapData;

    LBitmap(const RectT<int32_t>& rect, std::unique_ptr<Platform::Graphics::Image> image,
            const ConstRCPtr<LBitmap>& owner);
    LBitmap(const WString& name, const WString& key);

    Platform::Graphics::Image* GetWritableImage();
    Platform::Graphics::Rect GetImageRect() const {
        return {m_rect.x, m_rect.y, m_rect.width, m_rect.height};
    }

    RectT<int32_t> m_rect;
    ConstRCPtr<LBitmap> m_owner;
    WString m_name;
    WString m_key;
    std::unique_ptr<Platform::Graphics::Image> m_image;
    mutable Status m_lastStatus = kOk;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LBitmap);
