#pragma once

#include "Platform/Shell/Desktop.h"
#include "Platform/Window/X11WindowSystem.h"

namespace Platform::Window {

// The desktop of the X display, installed as the program's desktop for the object's lifetime: the work area
// from the window manager's hint, the pointer read from and moved on the server, and the cursor hidden
// through XFixes while the show count is below 0.
class X11Desktop final : public Shell::Desktop {
public:
    explicit X11Desktop(X11WindowSystem& system);
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    Shell::DesktopRect GetWorkArea() override;
    void GetPointer(int32_t& x, int32_t& y) override;
    bool WarpPointer(int32_t x, int32_t y) override;
    int32_t ShowCursor(bool show) override;

private:
    X11WindowSystem& m_system;
    int32_t m_showCount = 0;
};

} // namespace Platform::Window
