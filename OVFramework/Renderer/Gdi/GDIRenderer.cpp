/*
 * Draws into the surface of the render context whose paint is under way. RenderStart puts a
 * context on the stack and makes it current, the drawing calls reach its surface through Graphics,
 * and RenderFinish presents it and goes back to the context beneath. Paths are cached per polyline
 * and kind of drawing, bitmaps per size and resize type; RenderFinish also clears out bitmap
 * entries that have gone unused. Translations are recorded in the context's state and copied to
 * the surface, so the two have to change together.
 */
#include "OVFramework/Renderer/Gdi/GDIRenderer.h"

#include "OVFramework/Threads/MillisecondClock.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace OV {

namespace {

constexpr const char* kSource = "Renderer\\Gdi\\GDIRenderer";
// A scale closer to 1 than this draws the path as built.
constexpr float kScaleTolerance = 1.1920929e-6f;

Platform::Graphics::Rect ToRect(const RectT<int32_t>& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

Platform::Graphics::PointF ToPoint(const PointT<float>& point) {
    return {point.x, point.y};
}

} // namespace

LGDIRenderer::LGDIRenderer() : LGDIRenderer(Environment{}) {}

// The start value of m_lastPurgeTime comes from calling m_clock, so m_clock has to stay declared
// before it in the class: members are initialised in the order of their declaration.
LGDIRenderer::LGDIRenderer(Environment environment)
    : m_clock(environment.clock ? std::move(environment.clock)
                                : std::function<uint32_t()>(&GetMillisecondClock)),
      m_screenResolution(environment.screenResolution), m_dpiX(environment.dpiX), m_lastPurgeTime(m_clock()),
      m_textEngine(environment.fontResolver
                       ? std::move(environment.fontResolver)
                       : Platform::Graphics::FontResolver(&Platform::Graphics::ResolveWithFontconfig)) {}

OVRESULT LGDIRenderer::InitRenderContextInfo(const RectT<int32_t>& rect, LRenderContextInfo::Window window,
                                             uint32_t flags, RCPtr<LRenderContextInfo>& context) {
    // Running out of memory becomes a result code with a null context; other exceptions pass
    // through to the caller.
    try {
        context = RCPtr<LRenderContextInfo>(new LGDIRenderContextInfo(rect, window, flags));
    } catch (const std::bad_alloc&) {
        context = nullptr;
        return E_FAIL;
    }
    return S_OK;
}

OVRESULT LGDIRenderer::RenderStart(const RCPtr<LRenderContextInfo>& context) {
    LRenderer::RenderStart(context);
    // A context of another type gives null here. The paint still starts, but there is no surface
    // to draw on until it finishes.
    RCPtr<LGDIRenderContextInfo> started = DynamicRCPtrCast<LGDIRenderContextInfo>(context);
    if (started) {
        // Surfaces that cannot be had leave no paint under way: the context goes off the stack again and
        // the one before stays current.
        try {
            started->BeginFrame();
        } catch (...) {
            LRenderer::RenderFinish(context);
            throw;
        }
    }
    // The current context changes only after BeginFrame has succeeded, so when that throws, the
    // member still names the context that was being painted before.
    m_currentContext = std::move(started);
    if (!m_currentContext)
        return S_OK;
    // At 96 dots per inch the factor is 1, at 192 it is 0.5.
    m_fontScale = 96.0f / static_cast<float>(m_dpiX);
    // A kept surface still has the translation it was left with; it is set, not added, so it never doubles.
    const PointT<double>& translation = m_currentContext->GetCurrentState().translation;
    m_currentContext->GetGraphics().SetTranslation(static_cast<float>(translation.x),
                                                   static_cast<float>(translation.y));
    return S_OK;
}

OVRESULT LGDIRenderer::RenderFinish(const RCPtr<LRenderContextInfo>& context) {
    // The shared step checks the context first, so a mismatch presents nothing and leaves everything as it
    // was.
    if (m_currentContext && context.Get() == m_currentContext.Get())
        m_currentContext->Present();
    LRenderer::RenderFinish(context);
    // Paints can be nested, so the context now on top of the stack becomes current again. With an
    // empty stack, or a context of another type on top, the member stays null.
    m_currentContext = nullptr;
    if (LRenderContextInfo* top = GetCurrentRenderContext())
        m_currentContext = RCPtr<LGDIRenderContextInfo>(dynamic_cast<LGDIRenderContextInfo*>(top));
    const uint32_t now = m_clock();
    // The difference is taken unsigned and read as signed, so it stays right when the clock wraps:
    // from 0xFFFFFF00 to 0x100 it is 512.
    if (static_cast<int32_t>(now - m_lastPurgeTime) > kPurgeInterval) {
        // Stamps up to the mark were given before it was taken: those entries were not used since.
        m_bitmapCache.PurgeOlderThan(m_bitmapCache.GetPurgeMark() + 1);
        // The mark set now is the limit for the next purge. If it is 40, the next purge drops
        // entries last used at 40 or before, and one used at 41 stays.
        m_bitmapCache.SetPurgeMark(m_bitmapCache.GetClock());
        m_lastPurgeTime = now;
    }
    return S_OK;
}

// Null when no context of this back end is current; most drawing calls then return without doing
// anything.
Platform::Graphics::Surface* LGDIRenderer::Graphics() const {
    return m_currentContext ? &m_currentContext->GetGraphics() : nullptr;
}

void LGDIRenderer::SetClipRect(const RectT<double>& rect) {
    LRenderer::SetClipRect(rect);
    if (Platform::Graphics::Surface* graphics = Graphics())
        graphics->SetClip(static_cast<float>(rect.x), static_cast<float>(rect.y),
                          static_cast<float>(rect.width), static_cast<float>(rect.height));
}

void LGDIRenderer::Translate(const PointT<double>& delta) {
    // The shared step goes first, because the surface is given the total translation read back
    // from the state and not the delta.
    LRenderer::Translate(delta);
    if (Platform::Graphics::Surface* graphics = Graphics()) {
        const PointT<double>& translation = m_currentContext->GetCurrentState().translation;
        graphics->SetTranslation(static_cast<float>(translation.x), static_cast<float>(translation.y));
    }
}

void LGDIRenderer::DrawRect(const RectT<int32_t>& rect, const ColorT<float>& color, float width) {
    if (Platform::Graphics::Surface* graphics = Graphics())
        graphics->StrokeRect(ToRect(rect), color.ToARGB(), width);
}

void LGDIRenderer::FillRect(const RectT<int32_t>& rect, const ColorT<float>& color, bool blend) {
    Platform::Graphics::Surface* graphics = Graphics();
    if (!graphics)
        return;
    // With blending the colour is drawn over what is there; without it the pixels are set to the
    // colour, its alpha included.
    if (blend)
        graphics->FillRect(ToRect(rect), color.ToARGB());
    else
        graphics->SetPixels(ToRect(rect), color.ToARGB());
}

void LGDIRenderer::DrawColorRectList(ColorRectListT<float>& list, const PointT<double>& offset, bool) {
    if (!Graphics())
        return;
    Translate(offset);
    // The list is drawn from its end, so where rectangles overlap, the one at index 0 lies on top.
    for (uint32_t index = list.GetCount(); index-- > 0;) {
        const RectT<float>& rect = list.GetRect(index);
        // Position and size are rounded separately: at a scale of 1.25, a rectangle at 3 that is 5
        // wide goes to 4 (from 3.75) and becomes 6 wide (from 6.25).
        const RectT<int32_t> scaled{RoundToLong(rect.x * list.xScale), RoundToLong(rect.y * list.yScale),
                                    RoundToLong(rect.width * list.xScale),
                                    RoundToLong(rect.height * list.yScale)};
        FillRect(scaled, list.GetColor(index), true);
    }
    Translate({-offset.x, -offset.y});
}

void LGDIRenderer::DrawLine(const PointT<float>& from, const PointT<float>& to, const ColorT<float>& color,
                            float width) {
    if (Platform::Graphics::Surface* graphics = Graphics())
        graphics->DrawLine(ToPoint(from), ToPoint(to), color.ToARGB(), width);
}

void LGDIRenderer::DrawLineSegments(PolylineT<float>& polyline, const ColorT<float>& color,
                                    const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    DrawPath(PathKind::kSegments, polyline, color, offset, scale, keep);
}

void LGDIRenderer::DrawPolyline(PolylineT<float>& polyline, const ColorT<float>& color,
                                const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    DrawPath(PathKind::kRun, polyline, color, offset, scale, keep);
}

void LGDIRenderer::DrawPolygon(PolylineT<float>& polyline, const ColorT<float>& color,
                               const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    DrawPath(PathKind::kPolygonOutline, polyline, color, offset, scale, keep);
}

void LGDIRenderer::FillPolygon(PolylineT<float>& polyline, const ColorT<float>& color,
                               const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    DrawPath(PathKind::kFilledPolygon, polyline, color, offset, scale, keep);
}

// Each kind of drawing keeps a path of its own; a changed polyline drops the paths of every kind.
void LGDIRenderer::DrawPath(PathKind kind, PolylineT<float>& polyline, const ColorT<float>& color,
                            const PointT<float>& offset, const PointT<float>& scale, bool keep) {
    Platform::Graphics::Surface* graphics = Graphics();
    if (!graphics)
        return;
    const PathKey key{polyline.GetHandle(), static_cast<int32_t>(kind)};
    // The flag is cleared by whichever kind is drawn first after a change, so the paths of the
    // other kinds have to go now: their next drawing could no longer tell that they are out of
    // date.
    if (polyline.changed) {
        polyline.changed = 0;
        for (const PathKind other :
             {PathKind::kSegments, PathKind::kRun, PathKind::kPolygonOutline, PathKind::kFilledPolygon})
            m_pathCache.PurgeEntry({key.polyline, static_cast<int32_t>(other)});
    }
    // The reference is to the cache's own slot, so assigning to it below stores the new path.
    ConstRCPtr<LGraphicsPath>& entry = m_pathCache.Lookup(key, false);
    // The path is built from the bare points. Colour, offset, scale and line width are applied at
    // drawing time, so one path serves whatever values later calls give.
    if (!entry) {
        std::vector<Platform::Graphics::PointF> points;
        points.reserve(polyline.GetCount());
        for (uint32_t index = 0; index < polyline.GetCount(); ++index)
            points.push_back(ToPoint(polyline.GetPoint(index)));
        Platform::Graphics::Path path;
        switch (kind) {
        case PathKind::kSegments:
            for (size_t index = 0; index + 1 < points.size(); index += 2)
                path.AddLine(points[index], points[index + 1]);
            break;
        case PathKind::kRun:
            path.AddLines(points);
            break;
        case PathKind::kPolygonOutline:
        case PathKind::kFilledPolygon:
            path.AddPolygon(points);
            break;
        }
        entry = ConstRCPtr<LGraphicsPath>(new LGraphicsPath(std::move(path)));
    }
    const Platform::Graphics::Path& path = entry->GetPath();
    // One axis beyond the tolerance is enough for both factors to be used as given.
    const bool scaled =
        std::fabs(scale.x - 1.0f) > kScaleTolerance || std::fabs(scale.y - 1.0f) > kScaleTolerance;
    const float scaleX = scaled ? scale.x : 1.0f, scaleY = scaled ? scale.y : 1.0f;
    Translate({offset.x, offset.y});
    if (kind == PathKind::kFilledPolygon)
        graphics->FillPath(path, color.ToARGB(), scaleX, scaleY);
    else
        graphics->StrokePath(path, color.ToARGB(), polyline.lineWidth, scaleX, scaleY);
    Translate({-static_cast<double>(offset.x), -static_cast<double>(offset.y)});
    // This has to come last, since the path drawn above belongs to the entry being dropped.
    if (!keep)
        m_pathCache.PurgeEntry(key);
}

// Makes a picture of the bitmap at the destination's size for DrawBitmap to cache. Width, height
// and the bitmap's own sizes must be above zero, which DrawBitmap checks beforehand: the tiling
// divides by the source's width and height.
std::unique_ptr<Platform::Graphics::Surface> LGDIRenderer::Compose(const LBitmap& bitmap, int32_t width,
                                                                   int32_t height, int32_t resizeType) const {
    const Platform::Graphics::Image& image = *bitmap.GetSourceImage();
    const Platform::Graphics::Rect source = ToRect(bitmap.GetRect());
    auto composed = std::make_unique<Platform::Graphics::Surface>(width, height);
    switch (resizeType) {
    case 0:
        // An unscaled part needs no drawing: its pixels are set, premultiplied.
        if (width == source.width && height == source.height &&
            source.Intersection(image.GetBounds()) == source)
            composed->SetImagePixels(image, source, 0, 0);
        else
            composed->DrawImageScaled(image, source, {0, 0, width, height});
        break;
    case 1:
        // Up to two repeats each way are set copy by copy, the last ones cut by the edge; more are filled.
        if (width / source.width < 3 && height / source.height < 3) {
            // For a source 40 wide and a width of 100, the quotient is 2 and copies start at 0, 40
            // and 80, with 20 pixels of the last one showing. At a width of 120 the quotient is 3
            // and the fill is used.
            for (int32_t x = 0; x < width; x += source.width) {
                for (int32_t y = 0; y < height; y += source.height)
                    composed->SetImagePixels(image, source, x, y);
            }
        } else {
            composed->FillTiled(image, source, {0, 0, width, height});
        }
        break;
    case 2:
        // The part keeps its size and is centred: 40 in a width of 100 starts at 30. A part larger
        // than the destination gets a negative start and loses an equal amount on both sides.
        composed->DrawImage(image, source, (width - source.width) * 0.5, (height - source.height) * 0.5);
        break;
    default:
        Raise(ErrorKind::InvalidArgument, {"Invalid ResizeType passed to DrawBitmap."},
              {"OV::LGDIRenderer::DrawBitmap", kSource, 553});
    }
    return composed;
}

void LGDIRenderer::DrawBitmap(const ConstRCPtr<LBitmap>& bitmap, const RectT<int32_t>& destination,
                              int32_t resizeType) {
    Platform::Graphics::Surface* graphics = Graphics();
    // Unlike the other drawing calls that need a surface, this one raises when there is none.
    if (!graphics)
        Raise(ErrorKind::Runtime, {}, {"OV::LGDIRenderer::DrawBitmap", kSource, 562});
    // Nothing to show: no pixels to draw from, or no room to draw them in.
    if (!bitmap || !bitmap->GetSourceImage() || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0 ||
        destination.width <= 0 || destination.height <= 0)
        return;
    const bool ownSize = bitmap->GetWidth() == destination.width && bitmap->GetHeight() == destination.height;
    // At the bitmap's own size the resize types would look alike, so they share one cache entry
    // under type 0.
    const int32_t type = ownSize ? 0 : resizeType;
    const Platform::Graphics::Image& image = *bitmap->GetSourceImage();
    const Platform::Graphics::Rect source = ToRect(bitmap->GetRect());
    ConstRCPtr<LCachedBitmap>& entry =
        m_bitmapCache.Lookup({bitmap, destination.width, destination.height, type}, false);
    // The generation tells whether the image has changed since the entry was made; if so, the
    // entry is replaced under the same key. Compose runs before the assignment, so if it raises,
    // the slot keeps what it had.
    if (!entry || entry->GetGeneration() != image.GetGeneration()) {
        // An opaque part at its own size is drawn from its image: a copy would only repeat its pixels.
        if (ownSize && image.IsOpaque(source))
            entry = ConstRCPtr<LCachedBitmap>(new LCachedBitmap(image.GetGeneration()));
        else
            entry = ConstRCPtr<LCachedBitmap>(new LCachedBitmap(
                Compose(*bitmap, destination.width, destination.height, type), image.GetGeneration()));
    }
    // An entry without a surface stands for an opaque part at its own size, and the pixels come
    // straight from the image.
    if (const Platform::Graphics::Surface* composed = entry->GetSurface())
        graphics->DrawSurface(*composed, {0, 0, destination.width, destination.height}, destination.x,
                              destination.y);
    else
        graphics->DrawOpaqueImage(image, source, destination.x, destination.y);
}

// Gives null for a null source, a context of another type and a window's context, so the two
// callers need only one test.
LGDIRenderContextInfo* LGDIRenderer::AsOffscreenSource(const RCPtr<LRenderContextInfo>& source) {
    auto* context = dynamic_cast<LGDIRenderContextInfo*>(source.Get());
    return context && context->IsOffscreen() ? context : nullptr;
}

OVRESULT LGDIRenderer::DrawRenderContext(const RCPtr<LRenderContextInfo>& source,
                                         const PointT<int32_t>& position, const RectT<int32_t>& sourceRect) {
    // The source is checked before the target, so an unusable source gives E_INVALIDARG even when
    // no paint is under way.
    LGDIRenderContextInfo* from = AsOffscreenSource(source);
    if (!from)
        return E_INVALIDARG;
    Platform::Graphics::Surface* graphics = Graphics();
    if (!graphics)
        return E_FAIL;
    from->GetBackSurface()->Draw(*graphics, position, sourceRect);
    return S_OK;
}

// Moves an offscreen context's picture by drawing it, shifted, from one surface into the other.
// With an offset of 0, -20 the picture moves up by 20 rows, and the lowest 20 rows are left
// cleared for the caller to paint.
OVRESULT LGDIRenderer::ScrollRenderContext(const RCPtr<LRenderContextInfo>& source,
                                           const PointT<int32_t>& offset) {
    LGDIRenderContextInfo* context = AsOffscreenSource(source);
    if (!context)
        return E_INVALIDARG;
    // The surface to scroll from is made at the first scroll; without it nothing moves.
    try {
        context->SwapSurfaces();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // The surface is fetched after the swap: a reference taken earlier would lead to the old
    // picture, and the next step would erase it.
    Platform::Graphics::Surface& back = context->GetGraphics();
    // After an earlier scroll this surface still holds an older picture, which would show wherever
    // the shifted one does not reach.
    back.Clear();
    const PointT<int32_t> size = context->GetFrontSurface()->GetSize();
    context->GetFrontSurface()->Draw(back, offset, {0, 0, size.x, size.y});
    return S_OK;
}

} // namespace OV
