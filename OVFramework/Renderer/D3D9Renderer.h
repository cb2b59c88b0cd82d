/*
 * Declares a renderer back end and its context type that fulfil the renderer interface without a
 * drawing surface. A caller obtains a context from InitRenderContextInfo and passes it to
 * RenderStart and RenderFinish, which accept it without using it. Neither class adds a data
 * member, so any state lies in their bases, and these overrides depend on no order among
 * themselves.
 */
#pragma once

#include "OVFramework/Renderer/Renderer.h"

namespace OV {

// The render context of the stand-by back end: nothing added, no surface.
class LD3D9RenderContextInfo : public LRenderContextInfo {
public:
    using LRenderContextInfo::LRenderContextInfo;

    // Answers 0 by 0, so a caller must not divide by the size or take it as room to draw in.
    void GetMaxSurfaceSize(int32_t& width, int32_t& height) const override;
};

// The stand-by Direct3D 9 back end: it draws nothing and never makes a context current, so its state
// operations find none and do nothing.
class LD3D9Renderer : public LRenderer {
public:
    // Leaves the outputs as they are.
    OVRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, int32_t& lineHeight, int32_t& ascent,
                            int32_t& descent) override;
    // The result does not depend on the text or the font, so it cannot serve to lay out text.
    RectT<float> MeasureText(const WString& text, const ConstRCPtr<LFont>& font) override;
    // Lets code that holds only an LRenderer identify this back end without a cast.
    int32_t GetRendererType() const override { return kDirect3D9; }
    // Replaces the caller's context with a new LD3D9RenderContextInfo built from the rectangle,
    // window and flags; the old reference is given up.
    OVRESULT InitRenderContextInfo(const RectT<int32_t>& rect, LRenderContextInfo::Window window,
                                   uint32_t flags, RCPtr<LRenderContextInfo>& context) override;
    // Gives S_OK for any context, and a start without its finish leaves nothing open.
    OVRESULT RenderStart(const RCPtr<LRenderContextInfo>& context) override;
    OVRESULT RenderFinish(const RCPtr<LRenderContextInfo>& context) override;
    // From here to DrawBitmap the overrides have empty bodies: arguments go unchecked, and with no
    // return value the caller gets no sign that nothing was drawn.
    void DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointT<int32_t>& position,
                  const ColorT<float>& color) override;
    void DrawRect(const RectT<int32_t>& rect, const ColorT<float>& color, float width) override;
    void FillRect(const RectT<int32_t>& rect, const ColorT<float>& color, bool blend) override;
    void FillAndDrawRect(const RectT<int32_t>& rect, const ColorT<float>& fillColor,
                         const ColorT<float>& outlineColor, float width) override;
    // The list comes in by non-const reference but stays as it was for either value of keep.
    void DrawColorRectList(ColorRectListT<float>& list, const PointT<double>& offset, bool keep) override;
    void DrawLine(const PointT<float>& from, const PointT<float>& to, const ColorT<float>& color,
                  float width) override;
    // The polyline likewise stays unchanged here and in the three polyline and polygon calls
    // below.
    void DrawLineSegments(PolylineT<float>& polyline, const ColorT<float>& color, const PointT<float>& offset,
                          const PointT<float>& scale, bool keep) override;
    void DrawPolyline(PolylineT<float>& polyline, const ColorT<float>& color, const PointT<float>& offset,
                      const PointT<float>& scale, bool keep) override;
    void DrawPolygon(PolylineT<float>& polyline, const ColorT<float>& color, const PointT<float>& offset,
                     const PointT<float>& scale, bool keep) override;
    void FillPolygon(PolylineT<float>& polyline, const ColorT<float>& color, const PointT<float>& offset,
                     const PointT<float>& scale, bool keep) override;
    void DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectT<int32_t>& destination,
                    int32_t resizeType) override;
    // E_NOTIMPL.
    OVRESULT DrawRenderContext(const RCPtr<LRenderContextInfo>& source, const PointT<int32_t>& position,
                               const RectT<int32_t>& sourceRect) override;
    // Also E_NOTIMPL, so the caller has to repaint the content rather than count on it having
    // moved.
    OVRESULT ScrollRenderContext(const RCPtr<LRenderContextInfo>& source,
                                 const PointT<int32_t>& offset) override;
};

} // namespace OV

// Specialises TypeName, so it must come before any use that would instantiate the general template
// for this class.
OV_CLASS_TYPE_NAME(OV::LD3D9RenderContextInfo);
OV_CLASS_TYPE_NAME(OV::LD3D9Renderer);
