/*
 * Turns a bitmap's source image, or raw pixels, into an OpenGL texture and draws parts of it as
 * textured quads. The upload picks a size the driver accepts, allocates it, and passes the pixels
 * through up to two conversions, colour to coverage and scaling to the texture's size, before
 * sending them. It records both the image's own size and the size it takes up in the texture, and
 * drawing combines the two to turn image pixels into texture coordinates. Uploading, drawing and
 * deleting issue GL calls, so the texture's GL context has to be current for them.
 */
#include "OVFramework/Renderer/OpenGL/GLTexture.h"

#include "OVFramework/Renderer/OpenGL/GLFunctions.h"
#include "OVFramework/Renderer/OpenGL/GLGeometry.h"

#include <vector>

namespace OV {

namespace {

// One function shared by all textures. While it is empty, Upload asks the driver's proxy texture
// instead.
std::function<bool(int32_t, int32_t)>& ProxyOverride() {
    static std::function<bool(int32_t, int32_t)> accepts;
    return accepts;
}

bool IsAlphaFormat(uint32_t internalFormat) {
    return internalFormat == GL_ALPHA4 || internalFormat == GL_ALPHA8;
}

// Rows of whole 4-byte words.
int32_t PaddedRow(int32_t bytes) {
    // For example, 5 bytes give a row of 8, and 8 bytes stay 8.
    return (bytes + 3) / 4 * 4;
}

} // namespace

void LGLTexture::SetProxyOverride(std::function<bool(int32_t, int32_t)> accepts) {
    ProxyOverride() = std::move(accepts);
}

// Without a source image the name stays 0, so Draw does nothing and IsCurrentFor answers false.
// Otherwise the whole image is uploaded with linear filtering and clamped edges, and its
// generation is noted for IsCurrentFor.
LGLTexture::LGLTexture(const ConstRCPtr<LBitmap>& bitmap) : m_bitmap(bitmap) {
    const Platform::Graphics::Image* image = bitmap ? bitmap->GetSourceImage() : nullptr;
    if (!image)
        return;
    m_generation = image->GetGeneration();
    Upload({GL_BGRA, GL_UNSIGNED_BYTE, image->GetPixels(), image->GetWidth(), image->GetHeight(),
            image->GetWidth() * 4, 4},
           GL_RGBA8, 0);
}

LGLTexture::~LGLTexture() {
    // The name is also 0 after TakeName, when deleting the texture is no longer this object's
    // task.
    if (m_name != 0)
        glDeleteTextures(1, &m_name);
}

bool LGLTexture::IsCurrentFor(const LBitmap& bitmap) const {
    const Platform::Graphics::Image* image = bitmap.GetSourceImage();
    // The generation shows whether the pixels changed since the upload; glIsTexture catches a name
    // that GL no longer knows.
    return m_name != 0 && glIsTexture(m_name) && image && image->GetGeneration() == m_generation;
}

void LGLTexture::Upload(const GLImage& image, uint32_t internalFormat, uint32_t flags) {
    // A repeated upload keeps the name and replaces the contents.
    if (m_name == 0)
        glGenTextures(1, &m_name);
    glBindTexture(m_target, m_name);
    // This copy is redirected to the converted pixels step by step, while the parameter keeps
    // describing the original image.
    GLImage upload = image;
    if (IsAlphaFormat(internalFormat)) {
        upload.format = GL_ALPHA;
        upload.type = GL_UNSIGNED_BYTE;
    }
    m_imageWidth = m_contentWidth = static_cast<float>(image.width);
    m_imageHeight = m_contentHeight = static_cast<float>(image.height);
    const TextureSize size = FitTextureSize(image.width, image.height, [&](int32_t width, int32_t height) {
        if (ProxyOverride())
            return ProxyOverride()(width, height);
        // A proxy allocates nothing: GL only checks the request and reports a width of 0 when it
        // cannot be met.
        glTexImage2D(GL_PROXY_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0,
                     upload.format, upload.type, nullptr);
        GLint allocated = 0;
        glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &allocated);
        return allocated != 0;
    });
    m_allocatedWidth = size.width;
    m_allocatedHeight = size.height;
    const bool nearest = (flags & kNearest) != 0, mipmaps = (flags & kMipmaps) != 0;
    // GL's default minifying filter expects mipmaps, and a texture lacking them would then be
    // incomplete and not be applied, so a filter without mipmaps is chosen unless they are built.
    glTexParameteri(m_target, GL_TEXTURE_MIN_FILTER,
                    nearest ? (mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST)
                            : (mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR));
    glTexParameteri(m_target, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = (flags & kRepeat) != 0 ? GL_REPEAT : GL_CLAMP;
    glTexParameteri(m_target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(m_target, GL_TEXTURE_WRAP_T, wrap);
    // Only storage is made here. An image smaller than the texture fills just its corner later,
    // and the texels beyond it stay undefined.
    glTexImage2D(m_target, 0, static_cast<GLint>(internalFormat), size.width, size.height, 0, upload.format,
                 upload.type, nullptr);

    // An alpha texture takes coverage from the luminance of a 32-bit image.
    std::vector<uint8_t> alpha;
    if (IsAlphaFormat(internalFormat) && image.bytesPerPixel == 4) {
        const int32_t row = PaddedRow(image.width);
        alpha.assign(static_cast<size_t>(row) * image.height, 0);
        for (int32_t y = 0; y < image.height; ++y) {
            // Source rows are stepped by their own byte length, so they may carry padding; the
            // coverage rows have a different stride.
            const auto* source = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(image.pixels) +
                                                                   static_cast<size_t>(y) * image.rowBytes);
            for (int32_t x = 0; x < image.width; ++x)
                alpha[static_cast<size_t>(y) * row + x] = LuminanceToAlpha(source[x]);
        }
        upload.pixels = alpha.data();
        upload.rowBytes = row;
        upload.bytesPerPixel = 1;
    }

    // A texture smaller than its image, or one that repeats, holds the image scaled to its size.
    std::vector<uint8_t> scaled;
    const bool resized = size.width != image.width || size.height != image.height;
    // A 100x60 image in a 128x64 texture normally stays unscaled in the corner. With kRepeat it is
    // stretched to 128x64, because wrapping happens at the texture's edge and would otherwise show
    // the unused border.
    if ((size.reduction > 1 || (flags & kRepeat) != 0) && resized) {
        const int32_t row = PaddedRow(size.width * upload.bytesPerPixel);
        scaled.assign(static_cast<size_t>(row) * size.height, 0);
        // GL counts the row length in pixels, so the row's bytes must be a multiple of the pixel
        // size. The unpack settings describe the input of gluScaleImage, the pack alignment its
        // output, which has to match PaddedRow.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, upload.rowBytes / upload.bytesPerPixel);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gluScaleImage(upload.format, image.width, image.height, upload.type, upload.pixels, size.width,
                      size.height, upload.type, scaled.data());
        upload.pixels = scaled.data();
        upload.width = size.width;
        upload.height = size.height;
        upload.rowBytes = row;
        // Draw needs the scaled size from here on; the image size stays as it was, so callers keep
        // giving source rectangles in original pixels.
        m_contentWidth = static_cast<float>(size.width);
        m_contentHeight = static_cast<float>(size.height);
    }

    glPixelStorei(GL_UNPACK_ROW_LENGTH, upload.rowBytes / upload.bytesPerPixel);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (mipmaps)
        gluBuild2DMipmaps(m_target, static_cast<GLint>(internalFormat), upload.width, upload.height,
                          upload.format, upload.type, upload.pixels);
    else
        glTexSubImage2D(m_target, 0, 0, 0, upload.width, upload.height, upload.format, upload.type,
                        upload.pixels);
    // The row length is context state and would skew later uploads that expect tightly packed
    // rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // GL may hold several error flags and returns one per call, so they are read until none is
    // left. A failed upload is therefore not reported to the caller.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void LGLTexture::Draw(const RectT<float>& source, const RectT<float>& destination) const {
    const Quad quad{source, destination};
    Draw(std::span<const Quad>(&quad, 1));
}

void LGLTexture::Draw(std::span<const Quad> quads) const {
    // The size checks also keep the divisions below from dividing by zero.
    if (m_name == 0 || m_imageWidth <= 0 || m_imageHeight <= 0 || quads.empty())
        return;
    // Image pixels to texture coordinates, through the scaling the upload may have done.
    const float xFactor = m_contentWidth / (m_imageWidth * static_cast<float>(m_allocatedWidth));
    const float yFactor = m_contentHeight / (m_imageHeight * static_cast<float>(m_allocatedHeight));
    glEnable(m_target);
    glBindTexture(m_target, m_name);
    glBegin(GL_QUADS);
    for (const Quad& quad : quads) {
        const RectT<float>& source = quad.source;
        const RectT<float>& destination = quad.destination;
        // An image 100 wide lying unscaled in a texture 128 wide has the factor 1/128, so x 50
        // becomes 0.390625. One 4096 wide scaled down to 2048 has 1/4096, so x 1024 becomes 0.25.
        const float left = source.x * xFactor, right = (source.x + source.width) * xFactor;
        const float top = source.y * yFactor, bottom = (source.y + source.height) * yFactor;
        // Each vertex takes the texture coordinate set last, so the coordinate comes first. The
        // corners go round the rectangle, as a quad requires.
        glTexCoord2f(left, top);
        glVertex2f(destination.x, destination.y);
        glTexCoord2f(right, top);
        glVertex2f(destination.x + destination.width, destination.y);
        glTexCoord2f(right, bottom);
        glVertex2f(destination.x + destination.width, destination.y + destination.height);
        glTexCoord2f(left, bottom);
        glVertex2f(destination.x, destination.y + destination.height);
    }
    glEnd();
    // Texturing is left off so that plain shapes drawn afterwards are not textured.
    glDisable(m_target);
}

} // namespace OV
