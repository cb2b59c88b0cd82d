#pragma once

#include "Platform/Graphics/Presenter.h"

namespace Platform::Graphics {

// An X window as the place a surface is shown: the display connection (Display*), the window and its visual
// (Visual*), given as opaque values. A window of the usual 24-bit visual takes the surface's pixels as they
// lie; for any other, a drawing surface of the window is made once per size. What is presented waits in the
// connection's buffer until the message loop flushes it. Once the connection is lost (LostDisplays), nothing
// is presented and what was made on it is kept, never freed.
class WindowPresenter final : public Presenter {
public:
    WindowPresenter(void* display, uint64_t drawable, void* visual);
    ~WindowPresenter() override;
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Copies each area of the surface to the window, replacing what the window showed there.
    void Present(const Surface& surface, std::span<const Rect> areas) override;

private:
    struct Target;

    // Sends the areas of the surface's pixels to the window as they lie.
    void PutAreas(const Surface& surface, std::span<const Rect> areas);

    void* m_display;
    uint64_t m_drawable;
    void* m_visual;
    // Whether the visual shows the surface's pixels as they lie: 0xRRGGBB in 32-bit words, the alpha byte
    // unused.
    bool m_direct;
    // The graphics context of the direct path, made at its first use (GC).
    void* m_gc = nullptr;
    std::unique_ptr<Target> m_target;
};

} // namespace Platform::Graphics
