#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Renderer/Font.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "OVFramework/Utilities/Graphics/ColorRectListT.h"
#include "OVFramework/Utilities/Graphics/ColorT.h"
#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/PolylineT.h"
#include "OVFramework/Utilities/Graphics/RectRegion.h"
#include "OVFramework/Utilities/Graphics/RectT.h"
#include "OVFramework/Utilities/Storage/StringT.h"
#include "Platform/Graphics/Presenter.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace OV {

// A stencil is carried, saved and restored with the render state; no back end draws through it.
class LStencil : public LRefCountedObject {
public:
    static RCPtr<LStencil> Create(int32_t width, int32_t height);

    // A copy has the same size, with its rectangle back at the origin.
    LStencil(const LStencil& other) : LStencil(other.m_width, other.m_height) {}
    LStencil& operator=(const LStencil&) = delete;
    ConstRCPtr<LRefCountedObject> CreateCopy() const override;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const RectT<int32_t>& GetRect() const { return m_rect; }

private:
    LStencil(int32_t width, int32_t height) : m_width(width), m_height(height), m_rect{0, 0, width, height} {}

    int32_t m_width;
    int32_t m_height;
    RectT<int32_t> m_rect;
};

// The drawing state of a render context. The clip is in the coordinates of the translation; by default
// nothing is clipped. Opacity and stencil are only carried: the drawing code folds opacity into the colours
// it passes.
struct RenderState {
    static constexpr double kNoClipOrigin = static_cast<double>(-5e15f);
    static constexpr double kNoClipSize = static_cast<double>(1e16f);

    PointT<double> translation;
    RectT<double> clipRect{kNoClipOrigin, kNoClipOrigin, kNoClipSize, kNoClipSize};
    float opacity = 1.0f;
    uint8_t stencilApplied = 0;
    RCPtr<LStencil> stencil;
};

// One render target: a window's, presented at RenderFinish (flags 0), or an offscreen one (other flags),
// with the region to repaint and the render state with its saved states.
class LRenderContextInfo : public LRefCountedObject {
public:
    // What a window context presents its finished areas to.
    using Window = Platform::Graphics::Presenter*;

    LRenderContextInfo(const RectT<int32_t>& rect, Window window, uint32_t flags)
        : m_window(window), m_flags(flags), m_rect(rect) {}

    // The largest surface the back end supports.
    virtual void GetMaxSurfaceSize(int32_t& width, int32_t& height) const = 0;

    Window GetWindow() const { return m_window; }
    uint32_t GetFlags() const { return m_flags; }
    bool IsOffscreen() const { return m_flags != 0; }
    RectRegion& GetDirtyRegion() { return m_dirtyRegion; }
    const RectRegion& GetDirtyRegion() const { return m_dirtyRegion; }
    const RectT<int32_t>& GetRect() const { return m_rect; }
    // A window context follows its window's size.
    void SetRect(const RectT<int32_t>& rect) { m_rect = rect; }
    RenderState& GetCurrentState() { return m_currentState; }
    const RenderState& GetCurrentState() const { return m_currentState; }
    // Above 0 while scopes are open: a paint is under way.
    size_t GetSavedStateCount() const { return m_savedStates.size(); }

private:
    friend class LRenderer;

    Window m_window;
    uint32_t m_flags;
    RectRegion m_dirtyRegion;
    RectT<int32_t> m_rect;
    RenderState m_currentState;
    std::deque<RenderState> m_savedStates;
};

// The measuring half of the drawing interface, handed out for text measurement outside painting.
class LMeasurementRenderer : public LRefCountedObject {
public:
    // Pixels; the ascent is negative (up from the baseline), the descent positive.
    virtual OVRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, int32_t& lineHeight, int32_t& ascent,
                                    int32_t& descent) = 0;
    // Relative to the text's origin on the baseline: (0, ascent, advance width, line height); empty text
    // gives (0, 0, 0, 0).
    virtual RectT<float> MeasureText(const WString& text, const ConstRCPtr<LFont>& font) = 0;
};

// The one drawing interface of the framework. It keeps a stack of render contexts; state operations work on
// the top one and do nothing when no context is current. Used on the UI thread only.
class LRenderer : public LMeasurementRenderer {
public:
    enum Type : int32_t { kOpenGL = 0, kGDIPlus = 1, kDirect3D9 = 2 };

    // A new renderer of the type; the rectangle is not used. Other types raise a domain error. Defined in
    // Renderer/Factory, which links every back end: a deliberate upward edge at link time.
    static RCPtr<LRenderer> Create(int32_t type, const RectT<int32_t>& rect,
                                   LRenderContextInfo::Window window);

    virtual int32_t GetRendererType() const = 0;
    // 0, or E_FAIL when no context was made.
    virtual OVRESULT InitRenderContextInfo(const RectT<int32_t>& rect, LRenderContextInfo::Window window,
                                           uint32_t flags, RCPtr<LRenderContextInfo>& context) = 0;

    // Back ends that override the shared operations call the shared part too.
    virtual OVRESULT SetViewport(const RectT<int32_t>& rect);
    virtual OVRESULT SetStencil(const RCPtr<LStencil>& stencil);
    // Makes the context current; null and a context already on the stack raise runtime errors.
    virtual OVRESULT RenderStart(const RCPtr<LRenderContextInfo>& context);
    // Ends the current context; any other context raises a runtime error and changes nothing.
    virtual OVRESULT RenderFinish(const RCPtr<LRenderContextInfo>& context);

    // The position is the top-left corner of the line.
    virtual void DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointT<int32_t>& position,
                          const ColorT<float>& color) = 0;
    virtual void DrawRect(const RectT<int32_t>& rect, const ColorT<float>& color, float width) = 0;
    // Blend true composites over the target; blend false replaces the target's pixels.
    virtual void FillRect(const RectT<int32_t>& rect, const ColorT<float>& color, bool blend) = 0;
    // Fills (blended) when the fill colour shows, then outlines when the outline colour shows.
    virtual void FillAndDrawRect(const RectT<int32_t>& rect, const ColorT<float>& fillColor,
                                 const ColorT<float>& outlineColor, float width);
    // Keep false drops what the back end cached for the list or polyline after drawing.
    virtual void DrawColorRectList(ColorRectListT<float>& list, const PointT<double>& offset, bool keep) = 0;
    virtual void DrawLine(const PointT<float>& from, const PointT<float>& to, const ColorT<float>& color,
                          float width) = 0;
    // The points taken in pairs.
    virtual void DrawLineSegments(PolylineT<float>& polyline, const ColorT<float>& color,
                                  const PointT<float>& offset, const PointT<float>& scale, bool keep) = 0;
    virtual void DrawPolyline(PolylineT<float>& polyline, const ColorT<float>& color,
                              const PointT<float>& offset, const PointT<float>& scale, bool keep) = 0;
    virtual void DrawPolygon(PolylineT<float>& polyline, const ColorT<float>& color,
                             const PointT<float>& offset, const PointT<float>& scale, bool keep) = 0;
    virtual void FillPolygon(PolylineT<float>& polyline, const ColorT<float>& color,
                             const PointT<float>& offset, const PointT<float>& scale, bool keep) = 0;
    // Resize type 0 stretches, 1 tiles, 2 centres.
    virtual void DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectT<int32_t>& destination,
                            int32_t resizeType) = 0;
    // The source must be an offscreen context of the same back end (else E_INVALIDARG).
    virtual OVRESULT DrawRenderContext(const RCPtr<LRenderContextInfo>& source,
                                       const PointT<int32_t>& position, const RectT<int32_t>& sourceRect) = 0;
    virtual OVRESULT ScrollRenderContext(const RCPtr<LRenderContextInfo>& source,
                                         const PointT<int32_t>& offset) = 0;

    // Outside every other scope this does nothing, and so does its PopState.
    virtual void PushStateAndTranslate(const PointT<double>& point);
    // Moves the origin to the frame's corner (in absolute coordinates when relative is false) and clips;
    // a relative clip is cut to the frame and to the current clip.
    virtual void PushClip(const RectT<double>& frame, const RectT<double>& clip,
                          const RCPtr<LStencil>& stencil, bool relative);
    virtual void PushState();
    virtual void PopState();
    virtual void SetClipRect(const RectT<double>& rect);
    // Adds to the translation.
    virtual void Translate(const PointT<double>& delta);

    // Null outside painting.
    LRenderContextInfo* GetCurrentRenderContext() const;

private:
    // Brings the state back through the virtual operations, so that a back end's device follows.
    void RestoreState(const RenderState& saved);

    std::vector<RCPtr<LRenderContextInfo>> m_contexts;
};

// A render-state scope: pushes in its constructor and pops in its destructor.
class CAutoClip {
public:
    enum Flavor : int32_t { kPushState = 0, kPushClip = 1, kPushStateAndTranslate = 2 };

    struct Parameters {
        int32_t flavor = kPushState;
        RectT<double> frame;
        RectT<double> clip;
        RCPtr<LStencil> stencil;
        uint8_t relative = 0;
        PointT<double> translation;
    };

    explicit CAutoClip(LRenderer& renderer);
    // A relative clip.
    CAutoClip(LRenderer& renderer, const RectT<double>& frame, const RectT<double>& clip,
              const RCPtr<LStencil>& stencil);
    // An unknown flavour raises a runtime error and pushes nothing.
    CAutoClip(LRenderer& renderer, const Parameters& parameters);
    ~CAutoClip();

    CAutoClip(const CAutoClip&) = delete;
    CAutoClip& operator=(const CAutoClip&) = delete;

private:
    RCPtr<LRenderer> m_renderer;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LStencil);
OV_CLASS_TYPE_NAME(OV::LRenderContextInfo);
OV_CLASS_TYPE_NAME(OV::LMeasurementRenderer);
OV_CLASS_TYPE_NAME(OV::LRenderer);
