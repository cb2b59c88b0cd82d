/*
 * Implements a renderer back end that produces no output. RenderStart, RenderFinish and
 * GetFontMetrics report success without acting, and the drawing methods have empty bodies. The one
 * object made here is the context from InitRenderContextInfo. Copying or scrolling a context
 * answers E_NOTIMPL, so a caller that checks results can tell those two from the silent calls.
 */
#include "OVFramework/Renderer/D3D9Renderer.h"

namespace OV {

void LD3D9RenderContextInfo::GetMaxSurfaceSize(int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
}

OVRESULT LD3D9Renderer::GetFontMetrics(const ConstRCPtr<LFont>&, int32_t&, int32_t&, int32_t&) {
    // Success here does not mean that the three numbers were filled in, so a caller has to
    // initialise them before the call.
    return S_OK;
}

RectT<float> LD3D9Renderer::MeasureText(const WString&, const ConstRCPtr<LFont>&) {
    // The same value-initialised rectangle comes back for every text and font.
    return {};
}

OVRESULT LD3D9Renderer::InitRenderContextInfo(const RectT<int32_t>& rect, LRenderContextInfo::Window window,
                                              uint32_t flags, RCPtr<LRenderContextInfo>& context) {
    // The new context is counted before the assignment releases whatever context the caller's
    // pointer held.
    context = RCPtr<LRenderContextInfo>(new LD3D9RenderContextInfo(rect, window, flags));
    return S_OK;
}

OVRESULT LD3D9Renderer::RenderStart(const RCPtr<LRenderContextInfo>&) {
    // The context is not looked at, so a null one succeeds too.
    return S_OK;
}

OVRESULT LD3D9Renderer::RenderFinish(const RCPtr<LRenderContextInfo>&) {
    return S_OK;
}

void LD3D9Renderer::DrawText(const WString&, const ConstRCPtr<LFont>&, const PointT<int32_t>&,
                             const ColorT<float>&) {}
void LD3D9Renderer::DrawRect(const RectT<int32_t>&, const ColorT<float>&, float) {}
void LD3D9Renderer::FillRect(const RectT<int32_t>&, const ColorT<float>&, bool) {}
void LD3D9Renderer::FillAndDrawRect(const RectT<int32_t>&, const ColorT<float>&, const ColorT<float>&,
                                    float) {}
// The list is neither read nor emptied, whatever the flag says.
void LD3D9Renderer::DrawColorRectList(ColorRectListT<float>&, const PointT<double>&, bool) {}
void LD3D9Renderer::DrawLine(const PointT<float>&, const PointT<float>&, const ColorT<float>&, float) {}
void LD3D9Renderer::DrawLineSegments(PolylineT<float>&, const ColorT<float>&, const PointT<float>&,
                                     const PointT<float>&, bool) {}
void LD3D9Renderer::DrawPolyline(PolylineT<float>&, const ColorT<float>&, const PointT<float>&,
                                 const PointT<float>&, bool) {}
void LD3D9Renderer::DrawPolygon(PolylineT<float>&, const ColorT<float>&, const PointT<float>&,
                                const PointT<float>&, bool) {}
void LD3D9Renderer::FillPolygon(PolylineT<float>&, const ColorT<float>&, const PointT<float>&,
                                const PointT<float>&, bool) {}
void LD3D9Renderer::DrawBitmap(const ConstRCPtr<LBitmap>&, const RectT<int32_t>&, int32_t) {}

OVRESULT LD3D9Renderer::DrawRenderContext(const RCPtr<LRenderContextInfo>&, const PointT<int32_t>&,
                                          const RectT<int32_t>&) {
    // A negative code, so Failed() is true for it and ThrowIfFailed would raise "Failed Result"
    // with "OVRESULT = 80004001".
    return E_NOTIMPL;
}

OVRESULT LD3D9Renderer::ScrollRenderContext(const RCPtr<LRenderContextInfo>&, const PointT<int32_t>&) {
    return E_NOTIMPL;
}

} // namespace OV
