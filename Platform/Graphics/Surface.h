#pragma once

#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Path.h"

#include <cstdint>
#include <memory>
#include <span>

namespace Platform::Graphics {

struct GlyphRun;

// A drawing surface in memory with the fast settings throughout: shapes without antialiasing, nearest
// sampling of images, source-over compositing. Pixel centres lie on whole coordinates, as in the system's
// drawing model: outlines and point-given figures are drawn half a pixel on, so that a one-pixel line at
// y = 5 fills row 5; whole-pixel rectangles and images need no shift.
//
// The clip is kept in surface pixels: a later translation does not move it. Colours are straight
// 0xAARRGGBB. Used on one thread at a time.
class Surface {
public:
    // Sides below 1 count as 1. The surface starts transparent. A size that cannot be had raises
    // std::bad_alloc.
    Surface(int32_t width, int32_t height);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int32_t GetWidth() const;
    int32_t GetHeight() const;
    // A fresh transparent surface of the size (sides below 1 count as 1), without clip or translation. A size
    // that cannot be had raises std::bad_alloc and leaves the surface as it was.
    void Resize(int32_t width, int32_t height);

    // Replaces the translation.
    void SetTranslation(double x, double y);
    // Replaces the clip with the rectangle, given in the current translation's coordinates and cut to the
    // surface.
    void SetClip(double x, double y, double width, double height);

    // Translated, clipped and composited.
    void FillRect(const Rect& rect, uint32_t argb);
    // A line of text from the text engine, with its bars, translated, clipped and composited.
    void DrawGlyphRun(const GlyphRun& run, uint32_t argb);
    // Pens narrower than a pixel draw one pixel wide.
    void StrokeRect(const Rect& rect, uint32_t argb, float penWidth);
    void DrawLine(PointF from, PointF to, uint32_t argb, float penWidth);
    // The path's points are scaled by (scaleX, scaleY) about the origin first; the pen is not.
    void StrokePath(const Path& path, uint32_t argb, float penWidth, float scaleX = 1, float scaleY = 1);
    void FillPath(const Path& path, uint32_t argb, float scaleX = 1, float scaleY = 1);
    // The source area (cut to the image) unscaled at the position. A position between pixels lands on the
    // first pixel whose centre the image covers, so images always stay whole and crisp.
    void DrawImage(const Image& image, const Rect& source, double x, double y);
    // As DrawImage, for a source area that the caller found opaque (Image::IsOpaque): drawn from the image's
    // own pixels, unlooked at and uncopied. An area not wholly inside the image draws nothing.
    void DrawOpaqueImage(const Image& image, const Rect& source, double x, double y);
    // The source area stretched over the destination, nearest pixel sampled.
    void DrawImageScaled(const Image& image, const Rect& source, const Rect& destination);
    // The destination filled with copies of the source area repeated from the origin.
    void FillTiled(const Image& image, const Rect& source, const Rect& destination);
    // An area of another surface, unscaled at the position (placed as DrawImage places it).
    void DrawSurface(const Surface& from, const Rect& source, double x, double y);
    // Transparent black everywhere, whatever the clip.
    void Clear();

    // Sets the pixels of the rectangle, in surface pixels without translation or clip, to the colour,
    // alpha included; the part outside the surface is left out.
    void SetPixels(const Rect& rect, uint32_t argb);
    // Sets the pixels from the position on, in surface pixels without translation or clip, to those of the
    // source area (cut to the image), alpha included; the part outside the surface is left out.
    void SetImagePixels(const Image& image, const Rect& source, int32_t x, int32_t y);
    // Copies the areas of another surface to the same places here, replacing what was there; in surface
    // pixels, without translation or clip.
    void CopyAreas(const Surface& from, std::span<const Rect> areas);

    // Makes every drawing call so far complete.
    void Flush();
    // Straight ARGB; 0 outside the surface.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    // The whole surface as a straight image.
    std::unique_ptr<Image> ToImage() const;

private:
    friend struct SurfaceAccess;
    struct Device;

    std::unique_ptr<Device> m_device;
};

} // namespace Platform::Graphics
