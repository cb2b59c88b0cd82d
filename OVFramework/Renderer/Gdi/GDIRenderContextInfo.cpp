/*
 * Runs the surfaces of a render context through a frame: BeginFrame keeps or resets them, drawing
 * goes into the back surface, and Present flushes it and passes the dirty areas to the window.
 * SwapSurfaces exchanges back and front, so that a scroll can draw the old picture into the other
 * surface.
 */
#include "OVFramework/Renderer/Gdi/GDIRenderContextInfo.h"

#include "OVFramework/Utilities/Storage/Array.h"

#include <algorithm>
#include <vector>

namespace OV {

LGDIRenderContextInfo::LGDIRenderContextInfo(const RectT<int32_t>& rect, Window window, uint32_t flags)
    : LRenderContextInfo(rect, window, flags),
      m_backSurface(new LGDIRendererOffscreenSurface(rect.width, rect.height)) {}

void LGDIRenderContextInfo::GetMaxSurfaceSize(int32_t& width, int32_t& height) const {
    width = 4096;
    height = 4096;
}

void LGDIRenderContextInfo::BeginFrame() {
    const RectT<int32_t>& rect = GetRect();
    const PointT<int32_t> size = m_backSurface->GetSize();
    bool keep = size.x == std::max(rect.width, 1) && size.y == std::max(rect.height, 1);
    if (keep && GetDirtyRegion().GetCount() == 1) {
        Array<RectT<int32_t>> rects;
        GetDirtyRegion().GetRects(rects);
        // Only a single rectangle equal to the context's counts as a full repaint; several that
        // cover it together keep the picture.
        keep = !(*rects.GetItem(0) == rect);
    }
    if (keep)
        return;
    // The back surface last: its size decides whether the next frame keeps them, so a front surface that
    // could not be had is made again then.
    if (m_frontSurface)
        m_frontSurface->Resize(rect.width, rect.height);
    m_backSurface->Resize(rect.width, rect.height);
}

void LGDIRenderContextInfo::SwapSurfaces() {
    if (!m_frontSurface) {
        const PointT<int32_t> size = m_backSurface->GetSize();
        // The new front surface takes the back's size, so the size test in BeginFrame gives the
        // same answer after the swap.
        m_frontSurface =
            RCPtr<LGDIRendererOffscreenSurface>(new LGDIRendererOffscreenSurface(size.x, size.y));
    }
    std::swap(m_backSurface, m_frontSurface);
}

void LGDIRenderContextInfo::Present() {
    Platform::Graphics::Surface& graphics = GetGraphics();
    // The flush comes before the early return, so an offscreen context's drawing is finished too.
    graphics.Flush();
    if (IsOffscreen() || !GetWindow())
        return;
    Array<RectT<int32_t>> rects;
    GetDirtyRegion().GetRects(rects);
    std::vector<Platform::Graphics::Rect> areas;
    areas.reserve(rects.GetCount());
    for (uint32_t index = rects.GetCount(); index-- > 0;) {
        const RectT<int32_t>& rect = *rects.GetItem(index);
        areas.push_back({rect.x, rect.y, rect.width, rect.height});
    }
    GetWindow()->Present(graphics, areas);
}

} // namespace OV
