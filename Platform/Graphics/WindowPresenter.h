#pragma once

#include "Platform/Graphics/Presenter.h"

namespace Platform::Graphics {

// An X window as the place a surface is shown: the display connection (Display*), the window and its visual
// (Visual*), given as opaque values. The window's drawing surface is made once per size. What is presented
// waits in the connection's buffer until the message loop flushes it. Once the connection is lost
// (LostDisplays), nothing is presented and the window's surface is kept, never freed.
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

    void* m_display;
    uint64_t m_drawable;
    void* m_visual;
    std::unique_ptr<Target> m_target;
};

} // namespace Platform::Graphics
