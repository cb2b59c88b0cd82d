/*
 * Forwards the program's desktop calls to the window system and keeps only one thing itself, the
 * show count that decides whether the pointer is hidden.
 */
#include "Platform/Window/X11Desktop.h"

namespace Platform::Window {

X11Desktop::X11Desktop(X11WindowSystem& system) : m_system(system) {
    Shell::SetDesktop(this);
}

X11Desktop::~X11Desktop() {
    Shell::SetDesktop(nullptr);
}

Shell::DesktopRect X11Desktop::GetWorkArea() {
    const Rect area = m_system.GetWorkArea();
    return {area.x, area.y, area.width, area.height};
}

void X11Desktop::GetPointer(int32_t& x, int32_t& y) {
    const Point point = m_system.QueryPointer().value_or(Point{});
    x = point.x;
    y = point.y;
}

bool X11Desktop::WarpPointer(int32_t x, int32_t y) {
    return m_system.WarpPointer({x, y});
}

int32_t X11Desktop::ShowCursor(bool show) {
    // The request goes out only when the count crosses between -1 and 0: hiding twice gives -2
    // with one request, and the second show after that sends the other.
    const bool wasShown = m_showCount >= 0;
    m_showCount += show ? 1 : -1;
    // XFixes counts hides per client as well: one hide while below 0, one show when back.
    if (wasShown != (m_showCount >= 0))
        m_system.SetPointerShown(m_showCount >= 0);
    return m_showCount;
}

} // namespace Platform::Window
