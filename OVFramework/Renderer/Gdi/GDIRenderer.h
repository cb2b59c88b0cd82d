#pragma once

#include "OVFramework/Renderer/Gdi/GDIRenderContextInfo.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "OVFramework/Utilities/Storage/KeyFunctions.h"
#include "OVFramework/Utilities/Storage/PurgableObjectCache.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/Surface.h"
#include "Platform/Graphics/TextEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace OV {

// The back end the program draws with (type 1): every context draws into its back surface, and a window
// context hands only its dirty areas to the window. Stretched, tiled and centred bitmaps are composed once
// per size and kept; so are the paths of polylines. Used on the UI thread only.
class LGDIRenderer : public LRenderer {
public:
    // The key of a bitmap composed to a size: the bitmap (held), the size in pixels and the resize type
    // that composed it. Bitmaps cut from one image hash alike, so all sizes of a sprite sheet's parts share
    // the buckets of that image.
    template <int NBits>
    struct CashableBitmapDescriptor {
        ConstRCPtr<LBitmap> bitmap;
        int32_t width = 0;
        int32_t height = 0;
        int32_t resizeType = 0;

        friend bool operator==(const CashableBitmapDescriptor&, const CashableBitmapDescriptor&) = default;

        static uint32_t GetHashBits(const CashableBitmapDescriptor& key) {
            return GetBits<NBits, 4>(LBitmap::GetHandle(key.bitmap));
        }
    };

    // The key of a polyline's path: its address and the kind of drawing the path was built for.
    struct PathKey {
        uintptr_t polyline = 0;
        int32_t kind = 0;

        friend bool operator==(const PathKey&, const PathKey&) = default;

        static uint32_t GetHashBits(const PathKey& key) { return GetBits<8, 4>(key.polyline); }
    };

    // A bitmap composed at its drawing size, ready to be copied; or, for an opaque part drawn at its own
    // size, no copy: its pixels are drawn from its image as they are. Either holds while the image stays at
    // the generation it was made from (composed, or found opaque).
    class LCachedBitmap : public LRefCountedObject {
    public:
        LCachedBitmap(std::unique_ptr<Platform::Graphics::Surface> surface, uint64_t generation)
            : m_surface(std::move(surface)), m_generation(generation) {}
        explicit LCachedBitmap(uint64_t generation) : m_generation(generation) {}
        // Null for an opaque part.
        const Platform::Graphics::Surface* GetSurface() const { return m_surface.get(); }
        uint64_t GetGeneration() const { return m_generation; }

    private:
        std::unique_ptr<Platform::Graphics::Surface> m_surface;
        uint64_t m_generation;
    };

    // A path built from a polyline, filled by the even-odd rule.
    class LGraphicsPath : public LRefCountedObject {
    public:
        explicit LGraphicsPath(Platform::Graphics::Path path) : m_path(std::move(path)) {}
        const Platform::Graphics::Path& GetPath() const { return m_path; }

    private:
        Platform::Graphics::Path m_path;
    };

    using BitmapCache =
        PurgableObjectCache<LCachedBitmap, CashableBitmapDescriptor<8>, CashableBitmapDescriptor<8>,
                            &GetSelf<CashableBitmapDescriptor<8>>, 8,
                            &CashableBitmapDescriptor<8>::GetHashBits>;
    using PathCache =
        PurgableObjectCache<LGraphicsPath, PathKey, PathKey, &GetSelf<PathKey>, 8, &PathKey::GetHashBits>;

    // What the renderer takes from its surroundings; tests put in their own.
    struct Environment {
        std::function<uint32_t()> clock; // milliseconds, wrapping; the application's clock when empty
        int32_t screenResolution = 96;   // dots per inch of the screen
        int32_t dpiX = 96;               // horizontal dots per inch of the drawing surfaces
        Platform::Graphics::FontResolver fontResolver{}; // the system's font configuration when empty
    };

    static constexpr int32_t kCacheEntries = 256;
    static constexpr int32_t kPurgeInterval = 300000;

    LGDIRenderer();
    explicit LGDIRenderer(Environment environment);

    // Pixels at 96 dpi whatever the screen's resolution; 0 always, with zero sizes when the font's face
    // cannot be opened.
    OVRESULT GetFontMetrics(const ConstRCPtr<LFont>& font, int32_t& lineHeight, int32_t& ascent,
                            int32_t& descent) override;
    // Measured at the screen's resolution, the width scaled back to 96 dpi; empty text, and text of control
    // characters only, never reaches the text engine and measures (0, 0, 0, 0).
    RectT<float> MeasureText(const WString& text, const ConstRCPtr<LFont>& font) override;
    void DrawText(const WString& text, const ConstRCPtr<LFont>& font, const PointT<int32_t>& position,
                  const ColorT<float>& color) override;

    int32_t GetRendererType() const override { return kGDIPlus; }
    // E_FAIL, and no context, when its surfaces cannot be had.
    OVRESULT InitRenderContextInfo(const RectT<int32_t>& rect, LRenderContextInfo::Window window,
                                   uint32_t flags, RCPtr<LRenderContextInfo>& context) override;
    // Surfaces of a new size that cannot be had raise std::bad_alloc and leave the context off the stack.
    OVRESULT RenderStart(const RCPtr<LRenderContextInfo>& context) override;
    // Presents the context, then purges bitmaps unused for more than the purge interval.
    OVRESULT RenderFinish(const RCPtr<LRenderContextInfo>& context) override;
    void SetClipRect(const RectT<double>& rect) override;
    void Translate(const PointT<double>& delta) override;

    void DrawRect(const RectT<int32_t>& rect, const ColorT<float>& color, float width) override;
    // Blend false sets the surface's pixels, alpha included, without translation or clip.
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
    // Without a current context, and for an unknown resize type when a new size must be composed, raises.
    void DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectT<int32_t>& destination,
                    int32_t resizeType) override;
    // E_FAIL without a current context.
    OVRESULT DrawRenderContext(const RCPtr<LRenderContextInfo>& source, const PointT<int32_t>& position,
                               const RectT<int32_t>& sourceRect) override;
    // E_OUTOFMEMORY, the context as it was, when the surface to scroll from cannot be had.
    OVRESULT ScrollRenderContext(const RCPtr<LRenderContextInfo>& source,
                                 const PointT<int32_t>& offset) override;

    // 96 divided by the surfaces' horizontal resolution, taken at every RenderStart: text sizes scale by it.
    float GetFontScale() const { return m_fontScale; }
    int32_t GetScreenResolution() const { return m_screenResolution; }
    BitmapCache& GetBitmapCache() { return m_bitmapCache; }
    PathCache& GetPathCache() { return m_pathCache; }

private:
    enum class PathKind : int32_t { kSegments, kRun, kPolygonOutline, kFilledPolygon };

    Platform::Graphics::Surface* Graphics() const;
    const Platform::Graphics::TextEngine::Face* TextFace(const ConstRCPtr<LFont>& font);
    void DrawPath(PathKind kind, PolylineT<float>& polyline, const ColorT<float>& color,
                  const PointT<float>& offset, const PointT<float>& scale, bool keep);
    std::unique_ptr<Platform::Graphics::Surface> Compose(const LBitmap& bitmap, int32_t width, int32_t height,
                                                         int32_t resizeType) const;
    static LGDIRenderContextInfo* AsOffscreenSource(const RCPtr<LRenderContextInfo>& source);

    float m_fontScale = 1.0f;
    RCPtr<LGDIRenderContextInfo> m_currentContext;
    std::function<uint32_t()> m_clock;
    int32_t m_screenResolution;
    int32_t m_dpiX;
    BitmapCache m_bitmapCache{kCacheEntries};
    PathCache m_pathCache{kCacheEntries};
    uint32_t m_lastPurgeTime;
    Platform::Graphics::TextEngine m_textEngine;
};

template <int NBits>
struct TypeName<LGDIRenderer::CashableBitmapDescriptor<NBits>> {
    static std::string Get() {
        return "struct " +
               TemplateTypeName("OV::LGDIRenderer::CashableBitmapDescriptor", {std::to_string(NBits)});
    }
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LGDIRenderer);
OV_CLASS_TYPE_NAME(OV::LGDIRenderer::LCachedBitmap);
OV_CLASS_TYPE_NAME(OV::LGDIRenderer::LGraphicsPath);
OV_STRUCT_TYPE_NAME(OV::LGDIRenderer::PathKey);
