#include "Platform/Graphics/WindowPresenter.h"

#include "Platform/Graphics/LostDisplays.h"
#include "Platform/Graphics/SurfaceAccess.h"

#include <cairo-xlib.h>

namespace Platform::Graphics {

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
    : m_display(display), m_drawable(drawable), m_visual(visual) {}

WindowPresenter::~WindowPresenter() {
    // Destroying the cairo surface would flush it into the broken connection.
    if (m_target && LostDisplays::Contains(m_display))
        LostDisplays::Keep(m_target.release());
}

void WindowPresenter::Present(const Surface& surface, std::span<const Rect> areas) {
    if (LostDisplays::Contains(m_display))
        return;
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
