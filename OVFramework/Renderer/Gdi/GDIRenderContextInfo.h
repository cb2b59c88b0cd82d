#pragma once

#include "OVFramework/Renderer/Gdi/GDIRendererOffscreenSurface.h"
#include "OVFramework/Renderer/Renderer.h"

namespace OV {

// A render target of the 2D back end: everything is drawn into the back surface; a window context hands
// its dirty areas of it to the window when a paint ends.
class LGDIRenderContextInfo : public LRenderContextInfo {
public:
    LGDIRenderContextInfo(const RectT<int32_t>& rect, Window window, uint32_t flags);

    // 4096 x 4096.
    void GetMaxSurfaceSize(int32_t& width, int32_t& height) const override;

    // Keeps the surfaces, and with them the last picture, unless the size changed or the dirty region is
    // exactly the whole context (a full repaint): then both start afresh, transparent.
    void BeginFrame();
    // A window context hands the dirty areas of the back surface to its window, last area first.
    void Present();
    void SwapSurfaces();

    Platform::Graphics::Surface& GetGraphics() { return m_backSurface->GetGraphics(); }
    const RCPtr<LGDIRendererOffscreenSurface>& GetBackSurface() const { return m_backSurface; }
    // Null until the first swap: only a scrolled context draws from it, and a window's would be memory for
    // nothing.
    const RCPtr<LGDIRendererOffscreenSurface>& GetFrontSurface() const { return m_frontSurface; }

private:
    RCPtr<LGDIRendererOffscreenSurface> m_backSurface;
    RCPtr<LGDIRendererOffscreenSurface> m_frontSurface;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LGDIRenderContextInfo);
