/*
 * Draws shapes, text and images with Cairo into premultiplied pixels in memory. A Device pairs the
 * pixels with the one context used for drawing, whose matrix holds nothing but the translation.
 * Shapes go through that matrix; unscaled images go through Place, which adds the translation
 * itself and rounds to whole pixels. Images come in as an ImageMirror that must live until the
 * fill is done. Direct pixel access goes through SurfaceAccess::Pixels, which flushes Cairo first,
 * and a writer must mark what it changed as dirty afterwards.
 */
#include "Platform/Graphics/Surface.h"

#include "Platform/Graphics/ImageMirror.h"
#include "Platform/Graphics/SurfaceAccess.h"
#include "Platform/Graphics/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace Platform::Graphics {

namespace {

// Where pixel centres lie on whole coordinates, outlines and point-given figures sit half a pixel on.
constexpr double kPixelCentre = 0.5;

void SetColor(cairo_t* cr, uint32_t argb) {
    cairo_set_source_rgba(cr, ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0,
                          (argb >> 24) / 255.0);
}

cairo_surface_t* CreateImageSurface(int32_t width, int32_t height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::bad_alloc();
    }
    return surface;
}

// The first pixel whose centre a span starting at the position covers.
double FirstCoveredPixel(double position) {
    // Pixel 2 has its centre at 2.5: a position of 2.5 gives 2, while 2.6 gives 3.
    return std::ceil(position - 0.5);
}

void AddPathFigures(cairo_t* cr, const Path& path, float scaleX, float scaleY) {
    for (const Path::Figure& figure : path.GetFigures()) {
        if (figure.points.empty())
            continue;
        // Drops the current point, so the first cairo_line_to begins a figure instead of joining
        // it to the one before.
        cairo_new_sub_path(cr);
        // The half pixel is added after scaling: x = 3 at scale 2 becomes 6.5, not 7.
        for (const PointF& point : figure.points)
            cairo_line_to(cr, point.x * scaleX + kPixelCentre, point.y * scaleY + kPixelCentre);
        if (figure.closed)
            cairo_close_path(cr);
    }
}

} // namespace

// Owns one reference to the surface and the context on it. The translation is kept beside the
// context's matrix because Place and SetClip compute in surface pixels under an identity matrix.
struct Surface::Device {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    double translateX = 0;
    double translateY = 0;

    Device(int32_t width, int32_t height)
        : Device(CreateImageSurface(std::max(width, 1), std::max(height, 1))) {}
    // Takes over the reference.
    explicit Device(cairo_surface_t* surface) : surface(surface), cr(cairo_create(surface)) {
        // These settings hold for the context's whole life: code that needs another operator sets
        // it between cairo_save and cairo_restore.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    }
    ~Device() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    int32_t Width() const { return cairo_image_surface_get_width(surface); }
    int32_t Height() const { return cairo_image_surface_get_height(surface); }

    void Stroke(uint32_t argb, float penWidth) {
        // Without antialiasing a thinner line could pass between pixel centres and leave gaps. The
        // matrix only translates, so the width is in pixels.
        cairo_set_line_width(cr, std::max(penWidth, 1.0f));
        SetColor(cr, argb);
        cairo_stroke(cr);
    }

    // An area of a Cairo surface unscaled, its corner on the pixel grid of this surface.
    void Place(cairo_surface_t* from, const Rect& area, double x, double y) {
        const double left = FirstCoveredPixel(x + translateX);
        const double top = FirstCoveredPixel(y + translateY);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        // Sets where the source's own (0, 0) falls: with area.x = 10 and left = 3 it is -7, so
        // source pixel 10 lands on pixel 3.
        cairo_set_source_surface(cr, from, left - area.x, top - area.y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, left, top, area.width, area.height);
        cairo_fill(cr);
        cairo_restore(cr);
    }
};

Surface::Surface(int32_t width, int32_t height) : m_device(std::make_unique<Device>(width, height)) {}

Surface::~Surface() = default;

int32_t Surface::GetWidth() const {
    return m_device->Width();
}

int32_t Surface::GetHeight() const {
    return m_device->Height();
}

void Surface::Resize(int32_t width, int32_t height) {
    // The same size keeps the pixels' memory, cleared: memory once touched costs nothing to touch again.
    if (std::max(width, 1) == GetWidth() && std::max(height, 1) == GetHeight()) {
        // The extra reference keeps the pixels alive when the old Device is destroyed; the new
        // context starts without clip or translation.
        m_device = std::make_unique<Device>(cairo_surface_reference(m_device->surface));
        Clear();
        return;
    }
    // The new surface is made before the old one goes: a size that cannot be had leaves this one whole.
    m_device = std::make_unique<Device>(width, height);
}

void Surface::SetTranslation(double x, double y) {
    // Fields and matrix must change together: SetClip and Place read the fields, while shapes and
    // text use the matrix.
    m_device->translateX = x;
    m_device->translateY = y;
    cairo_identity_matrix(m_device->cr);
    cairo_translate(m_device->cr, x, y);
}

void Surface::SetClip(double x, double y, double width, double height) {
    cairo_t* cr = m_device->cr;
    // Cut to the surface first: Cairo's fixed-point coordinates do not reach the "clip nothing" extent.
    const double left = std::max(x + m_device->translateX, 0.0);
    const double top = std::max(y + m_device->translateY, 0.0);
    // Taken from the uncut left edge: x = -20, width 50 and a translation of 10 give a clip from 0
    // to 40, on a surface at least that wide.
    const double right = std::min(x + m_device->translateX + width, static_cast<double>(m_device->Width()));
    const double bottom =
        std::min(y + m_device->translateY + height, static_cast<double>(m_device->Height()));
    cairo_reset_clip(cr);
    cairo_identity_matrix(cr);
    // Nothing left must mean nothing drawn, so an empty rectangle becomes the clip.
    if (right > left && bottom > top)
        cairo_rectangle(cr, left, top, right - left, bottom - top);
    else
        cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_clip(cr);
    cairo_translate(cr, m_device->translateX, m_device->translateY);
}

void Surface::FillRect(const Rect& rect, uint32_t argb) {
    if (rect.IsEmpty())
        return;
    cairo_rectangle(m_device->cr, rect.x, rect.y, rect.width, rect.height);
    SetColor(m_device->cr, argb);
    cairo_fill(m_device->cr);
}

void Surface::DrawGlyphRun(const GlyphRun& run, uint32_t argb) {
    if (!run.font)
        return;
    cairo_t* cr = m_device->cr;
    SetColor(cr, argb);
    if (!run.glyphs.empty()) {
        std::vector<cairo_glyph_t> glyphs;
        glyphs.reserve(run.glyphs.size());
        for (const Glyph& glyph : run.glyphs)
            glyphs.push_back({glyph.index, glyph.x, glyph.y});
        cairo_set_scaled_font(cr, run.font);
        cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    }
    for (const TextBar& bar : run.bars)
        cairo_rectangle(cr, bar.x, bar.y, bar.width, bar.height);
    cairo_fill(cr);
}

void Surface::StrokeRect(const Rect& rect, uint32_t argb, float penWidth) {
    // The line runs through pixel centres, so a 4 wide rectangle at x = 2 has its edges at 2.5 and
    // 6.5, and a one-pixel pen marks columns 2 to 6, five in all.
    cairo_rectangle(m_device->cr, rect.x + kPixelCentre, rect.y + kPixelCentre, rect.width, rect.height);
    m_device->Stroke(argb, penWidth);
}

void Surface::DrawLine(PointF from, PointF to, uint32_t argb, float penWidth) {
    cairo_move_to(m_device->cr, from.x + kPixelCentre, from.y + kPixelCentre);
    cairo_line_to(m_device->cr, to.x + kPixelCentre, to.y + kPixelCentre);
    m_device->Stroke(argb, penWidth);
}

void Surface::StrokePath(const Path& path, uint32_t argb, float penWidth, float scaleX, float scaleY) {
    AddPathFigures(m_device->cr, path, scaleX, scaleY);
    m_device->Stroke(argb, penWidth);
}

void Surface::FillPath(const Path& path, uint32_t argb, float scaleX, float scaleY) {
    AddPathFigures(m_device->cr, path, scaleX, scaleY);
    SetColor(m_device->cr, argb);
    cairo_fill(m_device->cr);
}

void Surface::DrawImage(const Image& image, const Rect& source, double x, double y) {
    const Rect area = source.Intersection(image.GetBounds());
    if (area.IsEmpty())
        return;
    const ImageMirror mirror(image, area, image.IsOpaque(area));
    // The mirror holds just the cut area, hence the corner (0, 0). The position moves by what was
    // cut: a source at x = -2 loses two columns, so drawing starts at x + 2.
    m_device->Place(mirror.Get(), {0, 0, area.width, area.height}, x + (area.x - source.x),
                    y + (area.y - source.y));
}

void Surface::DrawOpaqueImage(const Image& image, const Rect& source, double x, double y) {
    // Its memory is read as it lies: nothing outside the image.
    if (source.IsEmpty() || source.Intersection(image.GetBounds()) != source)
        return;
    // The caller's word on opacity is taken: a translucent pixel here would have its straight
    // colour read as premultiplied.
    const ImageMirror mirror(image, source, true);
    m_device->Place(mirror.Get(), {0, 0, source.width, source.height}, x, y);
}

void Surface::DrawImageScaled(const Image& image, const Rect& source, const Rect& destination) {
    const Rect area = source.Intersection(image.GetBounds());
    if (area.IsEmpty() || destination.IsEmpty())
        return;
    const ImageMirror mirror(image, area, image.IsOpaque(area));
    cairo_t* cr = m_device->cr;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mirror.Get());
    cairo_matrix_t matrix;
    // A pattern matrix maps from destination to source, the translation applied first: an area 10
    // wide drawn over 20 at x = 100 takes position 110 to (110 - 100) * 0.5 = 5.
    cairo_matrix_init_scale(&matrix, static_cast<double>(area.width) / destination.width,
                            static_cast<double>(area.height) / destination.height);
    cairo_matrix_translate(&matrix, -destination.x, -destination.y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // Samples that fall just outside the area take its edge pixel instead of transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, destination.x, destination.y, destination.width, destination.height);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

void Surface::FillTiled(const Image& image, const Rect& source, const Rect& destination) {
    const Rect area = source.Intersection(image.GetBounds());
    if (area.IsEmpty() || destination.IsEmpty())
        return;
    // The tile is a surface of its own: repeating a part of a larger surface is not reliable.
    const ImageMirror tile(image, area, image.IsOpaque(area));
    cairo_t* cr = m_device->cr;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile.Get());
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // The pattern starts at the translated origin, not at the destination: with a tile 10 wide, a
    // destination at x = 25 begins with tile column 5, so neighbouring fills join up.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, destination.x, destination.y, destination.width, destination.height);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

void Surface::DrawSurface(const Surface& from, const Rect& source, double x, double y) {
    const Rect area = source.Intersection({0, 0, from.GetWidth(), from.GetHeight()});
    if (area.IsEmpty())
        return;
    cairo_surface_flush(from.m_device->surface);
    // The source is the whole surface, already premultiplied, so the area keeps its own corner and
    // nothing is converted.
    m_device->Place(from.m_device->surface, area, x + (area.x - source.x), y + (area.y - source.y));
}

void Surface::Clear() {
    cairo_t* cr = m_device->cr;
    cairo_save(cr);
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

void Surface::SetPixels(const Rect& rect, uint32_t argb) {
    const Rect area = rect.Intersection({0, 0, GetWidth(), GetHeight()});
    if (area.IsEmpty())
        return;
    int stride = 0;
    unsigned char* data = SurfaceAccess::Pixels(*this, stride);
    const uint32_t value = Premultiply(argb);
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        std::fill(row + area.x, row + area.x + area.width, value);
    }
    cairo_surface_mark_dirty_rectangle(m_device->surface, area.x, area.y, area.width, area.height);
}

void Surface::SetImagePixels(const Image& image, const Rect& source, int32_t x, int32_t y) {
    const Rect area = source.Intersection(image.GetBounds());
    // Where the area's corner lands, and the part of it that lies on the surface.
    const int32_t left = x + (area.x - source.x), top = y + (area.y - source.y);
    const Rect target =
        Rect{left, top, area.width, area.height}.Intersection({0, 0, GetWidth(), GetHeight()});
    if (target.IsEmpty())
        return;
    int stride = 0;
    unsigned char* first = SurfaceAccess::Pixels(*this, stride) + static_cast<ptrdiff_t>(target.y) * stride +
                           static_cast<ptrdiff_t>(target.x) * 4;
    // Skips as much of the image as was cut at the surface's edge: with source and area at 0 and x
    // = -3, left is -3 and target.x is 0, so reading starts at image column 3.
    PremultiplyArea(image, {area.x + target.x - left, area.y + target.y - top, target.width, target.height},
                    first, stride);
    cairo_surface_mark_dirty_rectangle(m_device->surface, target.x, target.y, target.width, target.height);
}

void Surface::CopyAreas(const Surface& from, std::span<const Rect> areas) {
    SurfaceAccess::CopyAreas(from, m_device->cr, {0, 0, GetWidth(), GetHeight()}, areas);
}

void SurfaceAccess::CopyAreas(const Surface& from, cairo_t* target, const Rect& bounds,
                              std::span<const Rect> areas) {
    cairo_surface_flush(from.m_device->surface);
    // Outside the other surface the SOURCE operator would write transparency, so areas are cut to
    // what both share.
    const Rect shared = bounds.Intersection({0, 0, from.GetWidth(), from.GetHeight()});
    cairo_save(target);
    // Areas count in target pixels, so the target's matrix and clip are set aside until
    // cairo_restore.
    cairo_identity_matrix(target);
    cairo_reset_clip(target);
    cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(target, from.m_device->surface, 0, 0);
    for (const Rect& area : areas) {
        const Rect cut = area.Intersection(shared);
        if (cut.IsEmpty())
            continue;
        cairo_rectangle(target, cut.x, cut.y, cut.width, cut.height);
        // Filled one by one: in a single path, overlapping areas would cancel out under the
        // even-odd rule.
        cairo_fill(target);
    }
    cairo_restore(target);
}

// Gives a writable pointer even for a const surface; drawing still pending is finished first, or
// the bytes could be stale. The stride is in bytes and may exceed four times the width.
unsigned char* SurfaceAccess::Pixels(const Surface& surface, int& stride) {
    cairo_surface_flush(surface.m_device->surface);
    stride = cairo_image_surface_get_stride(surface.m_device->surface);
    return cairo_image_surface_get_data(surface.m_device->surface);
}

void Surface::Flush() {
    cairo_surface_flush(m_device->surface);
}

uint32_t Surface::GetPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return 0;
    int stride = 0;
    const unsigned char* data = SurfaceAccess::Pixels(*this, stride);
    // Faint pixels lose colour in the round trip: 0x01640000 is stored as 0x01000000, since (100 *
    // 1 + 127) / 255 is 0.
    return Unpremultiply(reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride)[x]);
}

std::unique_ptr<Image> Surface::ToImage() const {
    auto image = std::make_unique<Image>(GetWidth(), GetHeight());
    int stride = 0;
    const unsigned char* data = SurfaceAccess::Pixels(*this, stride);
    // Image rows have no padding, so this pointer runs on across them while the surface steps by
    // its stride.
    uint32_t* to = image->WritablePixels();
    for (int32_t y = 0; y < GetHeight(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int32_t x = 0; x < GetWidth(); ++x)
            *to++ = Unpremultiply(row[x]);
    }
    return image;
}

} // namespace Platform::Graphics
