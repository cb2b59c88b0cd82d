#pragma once

#include "Platform/Window/WakeSignal.h"
#include "Platform/Window/WindowSystem.h"

#include <functional>
#include <memory>
#include <optional>

namespace Platform::Window {

// The X server through Xlib: one connection, opened with the first window (a run that makes no window needs
// no display). X errors are written to the log and the program goes on; when the connection breaks, or
// another client destroys one of the windows, the window system counts the display gone, requests and draws
// nothing more, and the loop ends. One thread only.
class X11WindowSystem final : public WindowSystem {
public:
    // The display by name; empty: the one $DISPLAY names.
    explicit X11WindowSystem(std::string displayName = {});
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    WindowId CreateWindow(const WindowDescription& description) override;
    void DestroyWindow(WindowId window) override;
    void SetTitle(WindowId window, const std::string& title) override;
    void SetIcons(WindowId window, std::span<const Graphics::Image* const> icons) override;
    bool Show(WindowId window, int command) override;
    bool IsVisible(WindowId window) const override;
    bool IsMinimized(WindowId window) const override;
    void SetClientArea(WindowId window, const Rect& client) override;
    void SetSizeLimits(WindowId window, const SizeLimits& limits) override;
    Rect GetClientArea(WindowId window) const override;
    FrameExtents GetFrameExtents(WindowId window) override;
    void BringToTop(WindowId window) override;
    bool BringProcessToTop(int process) override;
    void SetDialogOwner(int process, WindowId owner) override;
    void SetTopMost(WindowId window, bool topMost) override;
    void SetFocus(WindowId window) override;
    bool HasFocus(WindowId window) const override;
    DrawingTarget GetDrawingTarget(WindowId window) const override;
    void DefineCursor(WindowId window, Shell::CursorHandle cursor) override;
    Rect GetDesktopArea() override;
    Rect GetWorkArea() override;

    bool IsGone() const override;
    uint32_t Now() const override;
    void Flush() override;
    void TakeEvents(std::deque<Event>& events) override;
    void Wait(int32_t timeout, std::span<pollfd> descriptors) override;
    void Wake() override { m_wake.Raise(); }

    // The desktop's pointer: hidden or shown over every window, moved (root coordinates; false without a
    // display), and where it is now (a query of the server, for when no window's input tells it). They open
    // no display: without a window they do nothing.
    void SetPointerShown(bool shown);
    bool WarpPointer(Point point);
    std::optional<Point> QueryPointer();
    // For the clipboard on the same connection: the display (an Xlib Display) once the first window opened
    // it and while it lasts, else null; and a filter that sees each event before it is translated and keeps
    // the ones it answers true for (null: none).
    void* GetOpenDisplay() const;
    // The server time of the last key or button event, the user's act that a clipboard write answers; 0
    // before any.
    uint32_t GetLastInputTime() const;
    using EventFilter = std::function<bool(void* event)>;
    void SetEventFilter(EventFilter filter) { m_eventFilter = std::move(filter); }

private:
    struct Connection;

    Connection* Open();
    Connection* Live() const;

    std::string m_displayName;
    std::unique_ptr<Connection> m_connection;
    EventFilter m_eventFilter;
    WakeSignal m_wake;
};

} // namespace Platform::Window
