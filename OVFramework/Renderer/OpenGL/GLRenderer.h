#pragma once

#include "OVFramework/Renderer/FontRenderer/FontRenderer.h"
#include "OVFramework/Renderer/OpenGL/GLDisplayList.h"
#include "OVFramework/Renderer/OpenGL/GLGlyphRenderer.h"
#include "OVFramework/Renderer/OpenGL/GLRenderContextInfo.h"
#include "OVFramework/Renderer/OpenGL/GLTexture.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/Utilities/Storage/KeyFunctions.h"
#include "OVFramework/Utilities/Storage/PurgableObjectCache.h"
#include "Platform/GL/Glx.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace OV {

// The OpenGL back end (type 0): one GLX context of the program's format draws every window context.
// Paths and colour lists are recorded into display lists and replayed while unchanged; bitmaps become one
// texture per source image. The context is current only while a paint is under way. UI thread only.
class LGLRenderer : public LRenderer {
public:
    static constexpr int32_t kPathEntries = 256;
    static constexpr int32_t kTextureEntries = 64;
    static constexpr uint32_t kPurgeInterval = 300000;

    // What the renderer takes from its surroundings; tests put in their own.
    struct Environment {
        std::function<uint32_t()> clock; // milliseconds, wrapping; the application's clock when empty
        // A text of the framework's string table by name; the name itself when empty.
        std::function<WString(const char* name)> frameworkString;
        // Shows a failure to the user (caption, text); a debug line when empty.
        std::function<void(const WString& caption, const WString& text)> messageBox;
        // The X connection (Display*); the given window's when null.
        void* display = nullptr;
        Platform::GL::Faults faults{};
    };

    static uint32_t GetHashBits(const uintptr_t& key) { return GetBits<8, 4>(key); }
    using DisplayListCache = PurgableObjectCache<LGLDisplayList, uintptr_t, uintptr_t, &GetSelf<uintptr_t>, 8,
                                                 &LGLRenderer::GetHashBits>;
    using TextureCache = PurgableObjectCache<LGLTexture, uintptr_t, uintptr_t, &GetSelf<uintptr_t>, 8,
                                             &LGLRenderer::GetHashBits>;
    enum class PathCache { kFilledPolygons, kPolygonOutlines, kLineSegments, kPolylines };

    // Chooses the format and makes the context; each failing step is shown (but for the hidden window) and
    // raised. A given window must be a GL window of the chosen format.
    LGLRenderer(const RCPtr<LFontRenderer>& fontRenderer, LRenderContextInfo::Window window);
    LGLRenderer(const RCPtr<LFontRenderer>& fontRenderer, LRenderContextInfo::Window window,
                Environment environment);
    ~LGLRenderer() override;

    // E_FAIL without a font renderer.
    OVRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, int32_t& lineHeight, int32_t& ascent,
                            int32_t& descent) override;
    RectT<float> MeasureText(const WString& text, const ConstRCPtr<LFont>& font) override;
    int32_t GetRendererType() const override { return kOpenGL; }
    // A context of a GL window of the format; offscreen contexts are not made (E_FAIL). Any other window
    // is shown and raised.
    OVRESULT InitRenderContextInfo(const RectT<int32_t>& rect, LRenderContextInfo::Window window,
                                   uint32_t flags, RCPtr<LRenderContextInfo>& context) override;
    OVRESULT SetViewport(const RectT<int32_t>& rect) override;
    // Makes the GL context current on the context's window.
    OVRESULT RenderStart(const RCPtr<LRenderContextInfo>& context) override;
    // Shows the frame, purges what was long unused, and leaves no GL context current (or the outer paint's).
    OVRESULT RenderFinish(const RCPtr<LRenderContextInfo>& context) override;
    void SetClipRect(const RectT<double>& rect) override;
    void Translate(const PointT<double>& delta) override;

    void DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointT<int32_t>& position,
                  const ColorT<float>& color) override;
    void DrawRect(const RectT<int32_t>& rect, const ColorT<float>& color, float width) override;
    // Blend false sets the pixels, alpha included, in the translated rectangle regardless of the clip.
    void FillRect(const RectT<int32_t>& rect, const ColorT<float>& color, bool blend) override;
    void DrawColorRectList(ColorRectListT<float>& list, const PointT<double>& offset, bool keep) override;
    void DrawLine(const PointT<float>& from, const PointT<float>& to, const ColorT<float>& color,
                  float width) override;
    void DrawLineSegments(PolylineT<float>& polyline, const ColorT<float>& color, const PointT<float>& offset,
                          const PointT<float>& scale, bool keep) override;
    void DrawPolyline(PolylineT<float>& polyline, const ColorT<float>& color, const PointT<float>& offset,
                      const PointT<float>& scale, bool keep) override;
    void DrawPolygon(PolylineT<float>& polyline, const ColorT<float>& color, const PointT<float>& offset,
                     const PointT<float>& scale, bool keep) override;
    void FillPolygon(PolylineT<float>& polyline, const ColorT<float>& color, const PointT<float>& offset,
                     const PointT<float>& scale, bool keep) override;
    // An empty bitmap, or an unknown resize type, raises.
    void DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectT<int32_t>& destination,
                    int32_t resizeType) override;
    // No context of this back end is offscreen: E_INVALIDARG.
    OVRESULT DrawRenderContext(const RCPtr<LRenderContextInfo>& source, const PointT<int32_t>& position,
                               const RectT<int32_t>& sourceRect) override;
    OVRESULT ScrollRenderContext(const RCPtr<LRenderContextInfo>& source,
                                 const PointT<int32_t>& offset) override;

    const Platform::GL::Format& GetFormat() const { return m_format; }
    DisplayListCache& GetPathCache(PathCache cache) { return m_pathCaches[static_cast<int32_t>(cache)]; }
    DisplayListCache& GetColorListCache() { return m_colorListCache; }
    TextureCache& GetTextureCache() { return m_textureCache; }

private:
    [[noreturn]] void Fail(const char* message, int32_t line, const char* method);
    void ShowFailure(const char* message);
    // The current context while it is ours and current in GL; null otherwise.
    LGLRenderContextInfo* Active() const;
    bool Activate(LGLRenderContextInfo& context);
    void SetFixedState();
    void ApplyClip();
    template <class Emit>
    void DrawRecorded(DisplayListCache& cache, uintptr_t key, bool keep, const Emit& emit);
    void DrawPath(PathCache kind, PolylineT<float>& polyline, const ColorT<float>& color,
                  const PointT<float>& offset, const PointT<float>& scale, bool keep);
    void Present(LGLRenderContextInfo& context);
    void Purge();
    template <class Action>
    void ForEachCache(const Action& action);

    RCPtr<LFontRenderer> m_fontRenderer;
    // The font renderer's drawing processor when it is the glyph renderer of this back end.
    LGLGlyphRenderer* m_glyphRenderer;
    LRenderContextInfo::Window m_window;
    std::function<uint32_t()> m_clock;
    std::function<WString(const char*)> m_frameworkString;
    std::function<void(const WString&, const WString&)> m_messageBox;
    uint32_t m_lastPurgeTime;
    DisplayListCache m_pathCaches[4]{DisplayListCache(kPathEntries), DisplayListCache(kPathEntries),
                                     DisplayListCache(kPathEntries), DisplayListCache(kPathEntries)};
    DisplayListCache m_colorListCache{kPathEntries};
    TextureCache m_textureCache{kTextureEntries};
    Platform::GL::Glx m_glx;
    Platform::GL::Format m_format;
    std::unique_ptr<Platform::GL::Context> m_context;
    // Set while the GL context is current on the top context's window.
    bool m_current = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LGLRenderer);
