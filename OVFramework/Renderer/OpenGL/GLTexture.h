#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "OVFramework/Utilities/Graphics/RectT.h"

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

namespace OV {

// Pixels to upload into a texture.
struct GLImage {
    uint32_t format = 0; // GL_BGRA, GL_ALPHA, ...
    uint32_t type = 0;   // GL_UNSIGNED_BYTE
    const void* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t bytesPerPixel = 4;
};

// A 2-D texture of power-of-two sides holding an image at its corner; for a bitmap, the whole image the
// bitmap is cut from, so that every part of one sheet draws from one texture.
class LGLTexture : public LRefCountedObject {
public:
    // Upload flags.
    enum Flags : uint32_t { kNearest = 1, kRepeat = 2, kMipmaps = 4 };

    LGLTexture() = default;
    // The image the bitmap draws from, uploaded.
    explicit LGLTexture(const ConstRCPtr<LBitmap>& bitmap);
    ~LGLTexture() override;
    LGLTexture(const LGLTexture&) = delete;
    LGLTexture& operator=(const LGLTexture&) = delete;

    // Allocates the texture as the driver allows and uploads the image (GL errors are cleared).
    void Upload(const GLImage& image, uint32_t internalFormat, uint32_t flags);
    // A part of the image (its pixels) and where it goes.
    struct Quad {
        RectT<float> source;
        RectT<float> destination;
    };
    // Draws a part of the image (its pixels) onto the destination, with the current colour.
    void Draw(const RectT<float>& source, const RectT<float>& destination) const;
    // Draws the parts in one go: one draw, however many, for the driver.
    void Draw(std::span<const Quad> quads) const;
    // Whether the texture still exists and shows its bitmap as it is now.
    bool IsCurrentFor(const LBitmap& bitmap) const;

    // 0 before the first upload.
    uint32_t GetName() const { return m_name; }
    int32_t GetAllocatedWidth() const { return m_allocatedWidth; }
    int32_t GetAllocatedHeight() const { return m_allocatedHeight; }

    // Tests fake a driver that refuses large textures: the proxy's answer for a size.
    static void SetProxyOverride(std::function<bool(int32_t width, int32_t height)> accepts);

protected:
    // The texture's name, no longer deleted by this object.
    uint32_t TakeName() { return std::exchange(m_name, 0u); }

private:
    uint32_t m_target = 0x0DE1; // GL_TEXTURE_2D
    uint32_t m_name = 0;
    int32_t m_allocatedWidth = 0;
    int32_t m_allocatedHeight = 0;
    // The image's size, and the size it has in the texture (the allocated one when it was scaled).
    float m_imageWidth = 0;
    float m_imageHeight = 0;
    float m_contentWidth = 0;
    float m_contentHeight = 0;
    ConstRCPtr<LBitmap> m_bitmap;
    // The image's generation when uploaded: a colorized sheet is uploaded again.
    uint64_t m_generation = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LGLTexture);
