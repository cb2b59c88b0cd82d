#pragma once

#include "Platform/Window/WakeSignal.h"
#include "Platform/Window/WindowSystem.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace Platform::Window {

// The window system in memory, for tests: every request is recorded as a line of text, events are injected,
// and the clock moves only when the loop waits (to the next scheduled action or by the timeout). A wait with
// nothing scheduled and no timeout would never end, so it throws, unless the loop waits for a descriptor that
// another process answers on, or the test lets it sleep until another thread wakes it.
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
    void SetDialogOwner(int process, WindowId owner) override;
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
    void Wake() override { m_wake.Raise(); }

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
    // The server ends unseen: the next look at what arrived finds the connection broken, as Xlib's would.
    void LoseDisplayAtNextLook() { m_lossUnseen = true; }
    // A wait with nothing scheduled and no timeout then sleeps until another thread wakes it, for up to
    // this long on the real clock (the twin's stands still), and throws after.
    void SetSleepPatience(std::chrono::milliseconds patience) { m_sleepPatience = patience; }
    // Any thread: whether the loop sleeps so now.
    bool IsAsleep() const { return m_asleep.load(); }
    // The waits so far: every one the loop made, each ended by what came first.
    int GetWaitCount() const { return m_waits; }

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
    bool m_lossUnseen = false;
    Rect m_desktop{0, 0, 1024, 768};
    Rect m_workArea{0, 0, 1024, 768};
    FrameExtents m_frame;
    WakeSignal m_wake;
    std::chrono::milliseconds m_sleepPatience{0};
    std::atomic<bool> m_asleep{false};
    int m_waits = 0;
};

} // namespace Platform::Window
