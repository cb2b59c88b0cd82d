#include "Platform/Graphics/WindowPresenter.h"

#include "Platform/Graphics/LostDisplays.h"
#include "Platform/Graphics/SurfaceAccess.h"

#include <cairo-xlib.h>

#include <X11/Xutil.h>

#include <bit>

namespace Platform::Graphics {

namespace {

bool TakesPixelsAsTheyLie(Display* display, Visual* visual) {
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(visual);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    const bool fits = found && count > 0 && found->c_class == TrueColor && found->depth == 24 &&
                      found->red_mask == 0xFF0000 && found->green_mask == 0xFF00 && found->blue_mask == 0xFF;
    if (found)
        XFree(found);
    if (!fits)
        return false;
    int formats = 0;
    XPixmapFormatValues* values = XListPixmapFormats(display, &formats);
    bool words = false;
    for (int index = 0; index < formats; ++index)
        words = words || (values[index].depth == 24 && values[index].bits_per_pixel == 32);
    if (values)
        XFree(values);
    return words;
}

} // namespace

struct WindowPresenter::Target {
    cairo_surface_t* surface;
    cairo_t* cr;
    int32_t width;
    int32_t height;

    Target(void* display, uint64_t drawable, void* visual, int32_t width, int32_t height)
        : surface(cairo_xlib_surface_create(static_cast<Display*>(display), drawable,
                                            static_cast<Visual*>(visual), width, height)),
          cr(cairo_create(surface)), width(width), height(height) {}
    ~Target() {
        // Cairo frees the record of a shared-memory upload only when a later one starts after the server has
        // taken it, and not when the display closes: once the server has everything, a small image made for
        // the window lets it free them all.
        XSync(cairo_xlib_surface_get_display(surface), False);
        cairo_surface_destroy(cairo_surface_create_similar_image(surface, CAIRO_FORMAT_ARGB32, 8, 8));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
};

WindowPresenter::WindowPresenter(void* display, uint64_t drawable, void* visual)
    : m_display(display), m_drawable(drawable), m_visual(visual),
      m_direct(TakesPixelsAsTheyLie(static_cast<Display*>(display), static_cast<Visual*>(visual))) {}

WindowPresenter::~WindowPresenter() {
    // Destroying the cairo surface would flush it into the broken connection, and freeing the graphics
    // context is a request on it.
    if (LostDisplays::Contains(m_display)) {
        if (m_target)
            LostDisplays::Keep(m_target.release());
        if (m_gc)
            LostDisplays::Keep(m_gc);
        return;
    }
    if (m_gc)
        XFreeGC(static_cast<Display*>(m_display), static_cast<GC>(m_gc));
}

void WindowPresenter::PutAreas(const Surface& surface, std::span<const Rect> areas) {
    auto* display = static_cast<Display*>(m_display);
    if (!m_gc)
        m_gc = XCreateGC(display, m_drawable, 0, nullptr);
    int stride = 0;
    unsigned char* pixels = SurfaceAccess::Pixels(surface, stride);
    XImage* image = XCreateImage(display, static_cast<Visual*>(m_visual), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels), static_cast<unsigned>(surface.GetWidth()),
                                 static_cast<unsigned>(surface.GetHeight()), 32, stride);
    if (!image)
        return;
    // The words lie in this machine's order; Xlib turns them for a server of the other.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const Rect bounds{0, 0, surface.GetWidth(), surface.GetHeight()};
    for (const Rect& area : areas) {
        const Rect cut = area.Intersection(bounds);
        if (!cut.IsEmpty())
            XPutImage(display, m_drawable, static_cast<GC>(m_gc), image, cut.x, cut.y, cut.x, cut.y,
                      static_cast<unsigned>(cut.width), static_cast<unsigned>(cut.height));
    }
    // The pixels are the surface's.
    image->data = nullptr;
    XDestroyImage(image);
}

void WindowPresenter::Present(const Surface& surface, std::span<const Rect> areas) {
    if (LostDisplays::Contains(m_display))
        return;
    // Straight through the connection: cairo would first copy a new size's whole picture into shared memory.
    if (m_direct) {
        PutAreas(surface, areas);
        return;
    }
    const int32_t width = surface.GetWidth();
    const int32_t height = surface.GetHeight();
    if (!m_target || m_target->width != width || m_target->height != height) {
        m_target.reset();
        m_target = std::make_unique<Target>(m_display, m_drawable, m_visual, width, height);
    }
    // The window changes behind cairo's back (the server clears exposed parts, other clients draw): what
    // cairo remembers of it, such as being clear already, must not skip a copy.
    cairo_surface_mark_dirty(m_target->surface);
    SurfaceAccess::CopyAreas(surface, m_target->cr, {0, 0, width, height}, areas);
    // Hands the drawing to Xlib's buffer; the loop sends it.
    cairo_surface_flush(m_target->surface);
}

} // namespace Platform::Graphics
