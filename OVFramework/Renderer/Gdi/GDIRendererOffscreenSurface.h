#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Renderer/Renderer.h"
#include "Platform/Graphics/Surface.h"

namespace OV {

// One of a render context's two drawing surfaces, with its own translation and clip.
class LGDIRendererOffscreenSurface : public LRefCountedObject {
public:
    LGDIRendererOffscreenSurface(int32_t width, int32_t height) : m_surface(width, height) {}

    // A fresh transparent surface; sides below 1 count as 1.
    void Resize(int32_t width, int32_t height) { m_surface.Resize(width, height); }
    PointT<int32_t> GetSize() const { return {m_surface.GetWidth(), m_surface.GetHeight()}; }
    // Copies an area of this surface to a position of the target, through the target's translation and clip.
    void Draw(Platform::Graphics::Surface& target, const PointT<int32_t>& position,
              const RectT<int32_t>& source) const {
        target.DrawSurface(m_surface, {source.x, source.y, source.width, source.height}, position.x,
                           position.y);
    }

    Platform::Graphics::Surface& GetGraphics() { return m_surface; }
    const Platform::Graphics::Surface& GetGraphics() const { return m_surface; }

private:
    Platform::Graphics::Surface m_surface;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LGDIRendererOffscreenSurface);
