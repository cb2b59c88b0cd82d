#pragma once

#include "OVFramework/Renderer/Renderer.h"

#include <string>
#include <vector>

namespace TestSupport {

// A render context of the recording renderer, numbered 1, 2, ... in the order the renderer made them.
class RecordingRenderContext : public OV::LRenderContextInfo {
public:
    RecordingRenderContext(const OV::RectT<int32_t>& rect, Window window, uint32_t flags, int number)
        : LRenderContextInfo(rect, window, flags), m_number(number) {}

    void GetMaxSurfaceSize(int32_t& width, int32_t& height) const override;
    int GetNumber() const { return m_number; }

private:
    int m_number;
};

// A renderer that draws nothing and writes a line for every RenderStart, RenderFinish, SetViewport,
// SetStencil, SetClipRect, Translate and drawing call, with its arguments, after the shared part of the
// operation has run (so a call that raises writes nothing). Looks and controls are tested through it without
// pixels.
//
// Line formats: rectangles "(x, y, width, height)", points "(x, y)", colours "0xAARRGGBB", numbers in
// their shortest exact form; contexts, stencils and bitmaps are numbered in the order first seen, fonts
// show their serial id. Measuring gives every character 7 pixels, a line height of 13, an ascent of -10 and
// a descent of 3.
class RecordingRenderer : public OV::LRenderer {
public:
    static OV::RCPtr<RecordingRenderer> Create() {
        return OV::RCPtr<RecordingRenderer>(new RecordingRenderer);
    }

    const std::vector<std::string>& GetLog() const { return m_log; }
    // The lines written since the last call.
    std::vector<std::string> TakeLog();

    OV::OVRESULT GetFontMetrics(const OV::ConstRCPtr<OV::LFont>& font, int32_t& lineHeight, int32_t& ascent,
                                int32_t& descent) override;
    OV::RectT<float> MeasureText(const OV::WString& text, const OV::ConstRCPtr<OV::LFont>& font) override;
    int32_t GetRendererType() const override { return kGDIPlus; }
    OV::OVRESULT InitRenderContextInfo(const OV::RectT<int32_t>& rect, OV::LRenderContextInfo::Window window,
                                       uint32_t flags, OV::RCPtr<OV::LRenderContextInfo>& context) override;

    OV::OVRESULT SetViewport(const OV::RectT<int32_t>& rect) override;
    OV::OVRESULT SetStencil(const OV::RCPtr<OV::LStencil>& stencil) override;
    OV::OVRESULT RenderStart(const OV::RCPtr<OV::LRenderContextInfo>& context) override;
    OV::OVRESULT RenderFinish(const OV::RCPtr<OV::LRenderContextInfo>& context) override;
    void SetClipRect(const OV::RectT<double>& rect) override;
    void Translate(const OV::PointT<double>& delta) override;

    void DrawText(const OV::WString& text, const OV::ConstRCPtr<OV::LFont>& font,
                  const OV::PointT<int32_t>& position, const OV::ColorT<float>& color) override;
    void DrawRect(const OV::RectT<int32_t>& rect, const OV::ColorT<float>& color, float width) override;
    void FillRect(const OV::RectT<int32_t>& rect, const OV::ColorT<float>& color, bool blend) override;
    // Its own line, then the lines of the FillRect and DrawRect it makes.
    void FillAndDrawRect(const OV::RectT<int32_t>& rect, const OV::ColorT<float>& fillColor,
                         const OV::ColorT<float>& outlineColor, float width) override;
    void DrawColorRectList(OV::ColorRectListT<float>& list, const OV::PointT<double>& offset,
                           bool keep) override;
    void DrawLine(const OV::PointT<float>& from, const OV::PointT<float>& to, const OV::ColorT<float>& color,
                  float width) override;
    void DrawLineSegments(OV::PolylineT<float>& polyline, const OV::ColorT<float>& color,
                          const OV::PointT<float>& offset, const OV::PointT<float>& scale,
                          bool keep) override;
    void DrawPolyline(OV::PolylineT<float>& polyline, const OV::ColorT<float>& color,
                      const OV::PointT<float>& offset, const OV::PointT<float>& scale, bool keep) override;
    void DrawPolygon(OV::PolylineT<float>& polyline, const OV::ColorT<float>& color,
                     const OV::PointT<float>& offset, const OV::PointT<float>& scale, bool keep) override;
    void FillPolygon(OV::PolylineT<float>& polyline, const OV::ColorT<float>& color,
                     const OV::PointT<float>& offset, const OV::PointT<float>& scale, bool keep) override;
    void DrawBitmap(const OV::ConstRCPtr<OV::LBitmap>& bitmap, const OV::RectT<int32_t>& destination,
                    int32_t resizeType) override;
    OV::OVRESULT DrawRenderContext(const OV::RCPtr<OV::LRenderContextInfo>& source,
                                   const OV::PointT<int32_t>& position,
                                   const OV::RectT<int32_t>& sourceRect) override;
    OV::OVRESULT ScrollRenderContext(const OV::RCPtr<OV::LRenderContextInfo>& source,
                                     const OV::PointT<int32_t>& offset) override;

private:
    RecordingRenderer() = default;

    void Write(std::string line) { m_log.push_back(std::move(line)); }
    void WritePath(const char* operation, const OV::PolylineT<float>& polyline,
                   const OV::ColorT<float>& color, const OV::PointT<float>& offset,
                   const OV::PointT<float>& scale, bool keep);
    static std::string ContextText(const OV::LRenderContextInfo* context);
    std::string SeenText(const char* kind, std::vector<const void*>& seen, const void* object);

    std::vector<std::string> m_log;
    int m_contexts = 0;
    std::vector<const void*> m_stencils;
    std::vector<const void*> m_bitmaps;
};

} // namespace TestSupport
