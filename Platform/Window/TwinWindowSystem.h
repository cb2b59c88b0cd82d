#pragma once

#include "Platform/Window/WindowSystem.h"

#include <functional>
#include <map>
#include <vector>

namespace Platform::Window {

// The window system in memory, for tests: every request is recorded as a line of text, events are injected,
// and the clock moves only when the loop waits (to the next scheduled action or by the timeout). A wait with
// nothing scheduled and no timeout would never end, so it throws, unless the loop waits for a descriptor that
// another process answers on.
class TwinWindowSystem final : public WindowSystem {
public:
    TwinWindowSystem() = default;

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
    void SetTopMost(WindowId window, bool topMost) override;
    void SetFocus(WindowId window) override;
    bool HasFocus(WindowId window) const override;
    DrawingTarget GetDrawingTarget(WindowId window) const override;
    void DefineCursor(WindowId window, Shell::CursorHandle cursor) override;
    Rect GetDesktopArea() override { return m_desktop; }
    Rect GetWorkArea() override { return m_workArea; }

    bool IsGone() const override { return m_gone; }
    uint32_t Now() const override { return m_now; }
    void Flush() override;
    void TakeEvents(std::deque<Event>& events) override;
    void Wait(int32_t timeout, std::span<pollfd> descriptors) override;

    // The requests so far, one line each ("create 1 ...", "destroy 1", ...).
    const std::vector<std::string>& GetRequests() const { return m_requests; }
    // Events arrive now, or when the clock reaches the time. A key or button message brings its key-state
    // changes, as the server's would.
    void Inject(const Message& message);
    void InjectExpose(WindowId window, const Rect& area);
    void At(uint32_t time, std::function<void()> action);
    // Time passes while the loop is busy elsewhere.
    void Advance(uint32_t milliseconds) { m_now += milliseconds; }
    void SetCannotOpen(bool cannotOpen) { m_cannotOpen = cannotOpen; }
    void SetDesktop(const Rect& desktop, const Rect& workArea);
    void SetFrameExtents(const FrameExtents& frame) { m_frame = frame; }
    // The connection breaks: from now on nothing is requested.
    void LoseDisplay();

private:
    struct Window {
        WindowDescription description;
        bool visible = false;
        bool minimized = false;
        bool focus = false;
    };

    Window* Find(WindowId window);
    const Window* Find(WindowId window) const;
    void Record(std::string line);
    // The focus goes to the window, as the server tells it: the one losing it first.
    void MoveFocus(WindowId window);

    std::map<WindowId, Window> m_windows;
    WindowId m_nextId = 1;
    std::vector<std::string> m_requests;
    std::deque<Event> m_events;
    KeyTracker m_keys;
    std::multimap<uint32_t, std::function<void()>> m_scheduled;
    uint32_t m_now = 0;
    bool m_cannotOpen = false;
    bool m_gone = false;
    Rect m_desktop{0, 0, 1024, 768};
    Rect m_workArea{0, 0, 1024, 768};
    FrameExtents m_frame;
};

} // namespace Platform::Window
