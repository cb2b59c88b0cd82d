#pragma once

#include "Platform/Window/WindowSystem.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Platform::Window {

// Receives the messages of one window.
class MessageHandler {
public:
    virtual void OnMessage(const Message& message) = 0;

protected:
    ~MessageHandler() = default;
};

// The message loop of the UI thread over its window system. Messages are taken in this order: posted
// messages, then what the window system reported (a run of mouse moves to one window counts as its last),
// then the paint of a window with an update area, then a due timer. A quit takes effect once no posted
// message is left. Idle passes run while nothing is waiting; any message but a paint, the system timer and a
// mouse move to the place of the previous one starts a new idle period. Messages of a window that is not (or
// no longer) added are dropped, as is input to a disabled window. The key states a key or button message
// changes are written just before it is dispatched (also when it is dropped). Other threads post nothing
// here: what they post elsewhere is picked up by the next idle pass, which a timer brings; their Wake ends
// the loop's wait, so that its wait handler can set that timer. UI thread only, but for Wake.
class MessageLoop {
public:
    // Called with the pass number of the idle period (0 first); true when more passes are wanted.
    using IdleHandler = std::function<bool(int count)>;
    // Called each time the loop has nothing left to do, just before it waits: what it sets or kills (timers)
    // counts for that wait, what it makes due (a timer due at once, a paint, a quit) is done instead of the
    // wait, and a Wake from then on ends it.
    using WaitHandler = std::function<void()>;

    explicit MessageLoop(WindowSystem& system) : m_system(system) {}
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    WindowSystem& GetSystem() { return m_system; }

    void AddWindow(WindowId window, MessageHandler& handler);
    // Destroys the window once and forgets it: its posted messages, update area, timers and input go with it
    // (the key states its input changes are written).
    void DestroyWindow(WindowId window);
    void SetEnabled(WindowId window, bool enabled);
    bool IsEnabled(WindowId window) const;

    // Adds the area to the window's update area, which a paint message then asks to be drawn.
    void Invalidate(WindowId window, const Rect& area);
    // The bounding box of the update area, which is then empty (what a paint handler reads first).
    Rect TakeUpdateRect(WindowId window);
    // Paints the window at once when its update area is not empty, then sends the requests.
    void PaintNow(WindowId window);

    void Post(const Message& message);
    void PostQuit(int code);
    // Dispatches what is posted and was not taken because the loop ended before it, in order.
    void DispatchPosted();

    // The timer is due every period from now on; periods missed while the loop was busy are skipped.
    void SetTimer(WindowId window, uint32_t timerId, uint32_t period) {
        SetTimer(window, timerId, period, period);
    }
    // The same, but due first `first` milliseconds from now (0: at once).
    void SetTimer(WindowId window, uint32_t timerId, uint32_t period, uint32_t first);
    void KillTimer(WindowId window, uint32_t timerId);

    // The window that holds the mouse capture: bookkeeping only, as the server already sends a press's motion
    // and release to the window that got the press. The window losing it gets WM_CAPTURECHANGED at once
    // (lParam: the window taking it, or 0), also when it gives it up itself.
    void SetCapture(WindowId window);
    void ReleaseCapture();
    WindowId GetCapture() const { return m_capture; }

    // The loop waits on the descriptor too and calls back when it can be read.
    void AddDescriptor(int descriptor, std::function<void()> onReadable);
    void RemoveDescriptor(int descriptor);

    void SetWaitHandler(WaitHandler handler) { m_beforeWait = std::move(handler); }
    // Any thread: ends the loop's wait, or else its next one; the wait handler runs again before the loop
    // waits again.
    void Wake() { m_system.Wake(); }
    // Milliseconds since the last idle pass, on the window system's clock; UINT32_MAX before the first.
    uint32_t TimeSinceIdle() const;

    // Runs until a quit (its code) or until the display went away (-1).
    int Run(const IdleHandler& idle);
    // Runs a nested loop for the window with the owner disabled, until EndModal (its result), a quit (posted
    // again for the outer loop; -1) or the loss of the display (-1). The owner is enabled again after, also
    // when a handler throws.
    int RunModal(WindowId window, WindowId owner, const IdleHandler& idle);
    // Runs a modal loop for a dialog of the desktop's own (its process, which leads its group), with the
    // owner disabled and owning the dialog's windows, and no idle pass, until `step`, called each time the
    // descriptor can be read, answers true (true then), a quit or the loss of the display (false). From that
    // answer on, and on every way out, the descriptor is served no more; the owner is enabled again after,
    // also when a handler throws.
    bool RunDialog(WindowId owner, int descriptor, int process, const std::function<bool()>& step);
    void EndModal(WindowId window, int result);
    bool IsModal(WindowId window) const;
    // Raises the dialogs of the modal loops that run, the outermost first, so that the one to be answered
    // first lies on top; the focus goes to it when it is a window of this program's. False when none runs.
    // A press of a mouse button in a window that a modal loop disabled, or the focus given to it, does the
    // same.
    bool BringDialogsToTop();

private:
    struct Timer {
        WindowId window;
        uint32_t id;
        uint32_t period;
        uint32_t due;
    };
    struct Modal {
        WindowId window;
        int process = 0;
        bool ended = false;
        int result = 0;
    };
    enum class Step { None, Dispatched, Quit };

    int RunModal(Modal& modal, WindowId owner, const IdleHandler& idle);
    int Loop(const IdleHandler& idle, Modal* modal);
    bool HasWork();
    Step DispatchNext(bool& idleMessage);
    void Dispatch(const Message& message);
    bool TakeInput(Message& message);
    void LoseCapture(WindowId taker);
    void ReadEvents();
    int32_t TimeToNextTimer() const;
    void WaitForWork();

    WindowSystem& m_system;
    std::map<WindowId, MessageHandler*> m_windows;
    std::vector<WindowId> m_disabled;
    std::map<WindowId, Rect> m_updates;
    std::deque<Message> m_posted;
    std::deque<Event> m_events;
    std::vector<Timer> m_timers;
    std::map<int, std::function<void()>> m_descriptors;
    std::vector<int> m_readable;
    std::vector<Modal*> m_modals;
    WaitHandler m_beforeWait;
    // When the last idle pass ran, if one did.
    std::optional<uint32_t> m_lastIdle;
    bool m_quit = false;
    int m_quitCode = 0;
    bool m_paintTaken = false;
    Message m_lastMove;
    WindowId m_capture = 0;
};

} // namespace Platform::Window
