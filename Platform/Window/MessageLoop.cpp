/*
 * Serves posted messages, a quit request, input, readable descriptors, paint areas and due timers
 * one at a time, in that order of rank, and sleeps in the window system when nothing is left. Run
 * and the modal calls share Loop, so a modal wait is a nested pass over the same queues that ends
 * through its Modal record. Handlers may call back into the loop, so posted messages and input
 * leave their queues before they are dispatched. A window is reached only between AddWindow and
 * DestroyWindow.
 */
#include "Platform/Window/MessageLoop.h"

#include "Platform/Shell/KeyState.h"

#include <algorithm>
#include <poll.h>

namespace Platform::Window {

namespace {

// An empty rectangle adds nothing. Otherwise {0, 0, 10, 10} and {20, 5, 10, 10} give {0, 0, 30,
// 15}.
Rect BoundingBox(const Rect& a, const Rect& b) {
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    const int32_t left = std::min(a.x, b.x);
    const int32_t top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x + a.width, b.x + b.width);
    const int32_t bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// The application's key states are those of the message about to be dispatched.
void WriteKeyStates(const std::vector<KeyChange>& changes) {
    for (const KeyChange& change : changes)
        Shell::SetKeyState(change.virtualKey, {change.down, change.toggled});
}

bool IsButtonPress(uint32_t id) {
    return id == WM_LBUTTONDOWN || id == WM_RBUTTONDOWN || id == WM_MBUTTONDOWN || id == WM_LBUTTONDBLCLK ||
           id == WM_RBUTTONDBLCLK || id == WM_MBUTTONDBLCLK;
}

// Whether a 32-bit millisecond time has come, across the clock's wrap.
bool HasCome(uint32_t time, uint32_t now) {
    // The difference is taken unsigned and read as signed: time 0xFFFFFFF0 and now 0x10 give 0x20,
    // so it has come. This holds while the two are less than 2^31 ms apart, about 24 days.
    return static_cast<int32_t>(now - time) >= 0;
}

} // namespace

// Only the address is kept, so the handler must live until DestroyWindow. Adding a window again
// replaces its handler.
void MessageLoop::AddWindow(WindowId window, MessageHandler& handler) {
    m_windows[window] = &handler;
}

// Everything queued for the window is dropped before the window itself goes. Capture is cleared
// directly, without a WM_CAPTURECHANGED.
void MessageLoop::DestroyWindow(WindowId window) {
    m_windows.erase(window);
    m_updates.erase(window);
    std::erase(m_disabled, window);
    std::erase_if(m_timers, [&](const Timer& timer) { return timer.window == window; });
    std::erase_if(m_posted, [&](const Message& message) { return message.window == window; });
    // Input that changes key states stays queued for its changes alone: a release must not leave its key
    // down.
    std::erase_if(m_events,
                  [&](const Event& event) { return event.message.window == window && event.keys.empty(); });
    if (m_capture == window)
        m_capture = 0;
    m_system.DestroyWindow(window);
}

// Erasing first keeps at most one entry per window, so enabling once is enough however often it
// was disabled.
void MessageLoop::SetEnabled(WindowId window, bool enabled) {
    std::erase(m_disabled, window);
    if (!enabled)
        m_disabled.push_back(window);
}

bool MessageLoop::IsEnabled(WindowId window) const {
    return std::find(m_disabled.begin(), m_disabled.end(), window) == m_disabled.end();
}

// Areas that arrive before a paint grow into one box, which may also cover ground between them.
void MessageLoop::Invalidate(WindowId window, const Rect& area) {
    if (area.IsEmpty() || !m_windows.contains(window))
        return;
    Rect& update = m_updates[window];
    update = BoundingBox(update, area);
}

// The flag is set even when no area waits: it tells whoever sent WM_PAINT that the handler looked.
// An area invalidated after this call, while painting, therefore stays for the next paint.
Rect MessageLoop::TakeUpdateRect(WindowId window) {
    m_paintTaken = true;
    const auto found = m_updates.find(window);
    if (found == m_updates.end())
        return {};
    const Rect update = found->second;
    m_updates.erase(found);
    return update;
}

// Paints at once, ahead of all queued work. If the handler never takes the area, it is dropped, so
// the loop does not ask again.
void MessageLoop::PaintNow(WindowId window) {
    const auto found = m_updates.find(window);
    if (found == m_updates.end() || m_system.IsGone())
        return;
    m_paintTaken = false;
    Dispatch({window, WM_PAINT, 0, 0});
    if (!m_paintTaken)
        m_updates.erase(window);
    m_system.Flush();
}

void MessageLoop::Post(const Message& message) {
    m_posted.push_back(message);
}

// Messages that handlers post meanwhile are served in the same call.
void MessageLoop::DispatchPosted() {
    while (!m_posted.empty()) {
        const Message message = m_posted.front();
        m_posted.pop_front();
        Dispatch(message);
    }
}

// Only notes the request; the loop acts on it once the posted messages are gone.
void MessageLoop::PostQuit(int code) {
    m_quit = true;
    m_quitCode = code;
}

// Replaces a timer with the same window and id. The period is at least 1 because it later divides
// the time missed.
void MessageLoop::SetTimer(WindowId window, uint32_t timerId, uint32_t period, uint32_t first) {
    KillTimer(window, timerId);
    m_timers.push_back({window, timerId, std::max<uint32_t>(period, 1), m_system.Now() + first});
}

void MessageLoop::KillTimer(WindowId window, uint32_t timerId) {
    std::erase_if(m_timers,
                  [&](const Timer& timer) { return timer.window == window && timer.id == timerId; });
}

void MessageLoop::SetCapture(WindowId window) {
    if (window != m_capture)
        LoseCapture(window);
}

void MessageLoop::ReleaseCapture() {
    LoseCapture(0);
}

// The new holder is stored before the loser is told, so a handler that releases or takes the
// capture again works from the new state. The message's lParam is the taker, 0 for a plain
// release.
void MessageLoop::LoseCapture(WindowId taker) {
    const WindowId loser = m_capture;
    m_capture = taker;
    if (loser)
        Dispatch({loser, WM_CAPTURECHANGED, 0, static_cast<int64_t>(taker)});
}

void MessageLoop::AddDescriptor(int descriptor, std::function<void()> onReadable) {
    m_descriptors[descriptor] = std::move(onReadable);
}

// Also forgets a report from the last wait that has not been served yet.
void MessageLoop::RemoveDescriptor(int descriptor) {
    m_descriptors.erase(descriptor);
    std::erase(m_readable, descriptor);
}

int MessageLoop::Run(const IdleHandler& idle) {
    return Loop(idle, nullptr);
}

int MessageLoop::RunModal(WindowId window, WindowId owner, const IdleHandler& idle) {
    Modal modal{window};
    return RunModal(modal, owner, idle);
}

// Waits for a dialog of another process: the step runs when the descriptor is readable and answers
// true once the dialog has ended. The Modal has window 0, as no window here belongs to it. False
// means that a quit or a lost display ended the wait first.
bool MessageLoop::RunDialog(WindowId owner, int descriptor, int process, const std::function<bool()>& step) {
    Modal modal{0, process};
    // The dialog's windows are the owner's while the loop waits for it, however the wait ends.
    struct Ownership {
        WindowSystem& system;
        int process;
        ~Ownership() { system.SetDialogOwner(process, 0); }
    } ownership{m_system, process};
    m_system.SetDialogOwner(process, owner);
    // Once its end is read the descriptor stays readable: a loop that still polled it (a later dialog's, run
    // from a handler meanwhile) would never sleep.
    AddDescriptor(descriptor, [&, descriptor] {
        if (step()) {
            RemoveDescriptor(descriptor);
            modal.ended = true;
            modal.result = 1;
        }
    });
    // On every way out, an exception from a handler too.
    struct Served {
        MessageLoop& loop;
        int descriptor;
        // Runs before modal goes out of scope, which the callback refers to.
        ~Served() { loop.RemoveDescriptor(descriptor); }
    } served{*this, descriptor};
    const int result = RunModal(modal, owner, [](int) { return false; });
    return result == 1 && modal.ended;
}

int MessageLoop::RunModal(Modal& modal, WindowId owner, const IdleHandler& idle) {
    // The owner enabled again and the modal forgotten on every way out, an exception from a handler too,
    // which the framework catches to show a box over the windows.
    struct Undo {
        MessageLoop& loop;
        Modal& modal;
        WindowId owner;
        // An owner that an outer modal had already disabled must stay disabled when an inner one
        // ends.
        bool ownerWasEnabled;
        ~Undo() {
            std::erase(loop.m_modals, &modal);
            if (ownerWasEnabled)
                loop.SetEnabled(owner, true);
        }
    } undo{*this, modal, owner, owner != 0 && IsEnabled(owner)};
    if (undo.ownerWasEnabled)
        SetEnabled(owner, false);
    SetEnabled(modal.window, true);
    m_modals.push_back(&modal);
    return Loop(idle, &modal);
}

// Only marks the record. Its loop returns after the current handler does, and an outer modal has
// to wait until the loops nested in it have returned.
void MessageLoop::EndModal(WindowId window, int result) {
    for (Modal* modal : m_modals)
        if (modal->window == window) {
            modal->ended = true;
            modal->result = result;
        }
}

// Raising them in order of nesting leaves the innermost on top. Focus goes to that one, and only
// if it is a window of this process.
bool MessageLoop::BringDialogsToTop() {
    if (m_modals.empty())
        return false;
    for (const Modal* modal : m_modals) {
        if (modal->process != 0)
            m_system.BringProcessToTop(modal->process);
        else
            m_system.BringToTop(modal->window);
    }
    if (m_modals.back()->process == 0)
        m_system.SetFocus(m_modals.back()->window);
    return true;
}

bool MessageLoop::IsModal(WindowId window) const {
    return std::any_of(m_modals.begin(), m_modals.end(),
                       [&](const Modal* modal) { return modal->window == window; });
}

// The idle handler is called while nothing waits, until it answers false; the count it gets starts
// again at 0 after a message that calls for idle work. The result is the modal's own, the quit
// code, or -1 for a lost display or a quit during a modal.
int MessageLoop::Loop(const IdleHandler& idle, Modal* modal) {
    bool idling = true;
    int count = 0;
    for (;;) {
        while (idling && !HasWork() && !m_system.IsGone() && !(modal && modal->ended)) {
            m_lastIdle = m_system.Now();
            idling = idle(count++);
        }
        if (modal && modal->ended)
            return modal->result;
        if (m_system.IsGone())
            return -1;
        if (!HasWork())
            WaitForWork();
        while (HasWork()) {
            bool idleMessage = false;
            if (DispatchNext(idleMessage) == Step::Quit) {
                // The quit stays set on leaving a modal, so that each outer loop sees it too; the
                // loop without a modal clears it.
                if (modal)
                    return -1;
                m_quit = false;
                return m_quitCode;
            }
            if (idleMessage) {
                idling = true;
                count = 0;
            }
            if (modal && modal->ended)
                return modal->result;
            if (m_system.IsGone())
                return -1;
        }
    }
}

// Events are read before the lists are tested, because reading may add update areas as well as
// input.
bool MessageLoop::HasWork() {
    if (!m_posted.empty() || m_quit)
        return true;
    ReadEvents();
    if (!m_events.empty() || !m_readable.empty() || !m_updates.empty())
        return true;
    const uint32_t now = m_system.Now();
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& timer) { return HasCome(timer.due, now); });
}

// Paint events do not enter the queue but widen the window's update area. Events for unknown
// windows are kept only if they carry key changes.
void MessageLoop::ReadEvents() {
    if (m_system.IsGone())
        return;
    std::deque<Event> arrived;
    m_system.TakeEvents(arrived);
    for (Event& event : arrived) {
        if (event.message.id == WM_PAINT)
            Invalidate(event.message.window, event.exposed);
        else if (m_windows.contains(event.message.window) || !event.keys.empty())
            m_events.push_back(event);
    }
}

// Handles at most one item. The flag tells Loop whether to start idle work again: a paint, or a
// mouse move identical to the last one, does not.
MessageLoop::Step MessageLoop::DispatchNext(bool& idleMessage) {
    idleMessage = true;
    if (!m_posted.empty()) {
        const Message message = m_posted.front();
        m_posted.pop_front();
        Dispatch(message);
        return Step::Dispatched;
    }
    if (m_quit)
        return Step::Quit;
    Message input;
    if (TakeInput(input)) {
        if (input.id == WM_MOUSEMOVE) {
            idleMessage = !(input == m_lastMove);
            m_lastMove = input;
        }
        Dispatch(input);
        return Step::Dispatched;
    }
    if (!m_readable.empty()) {
        const int descriptor = m_readable.front();
        m_readable.erase(m_readable.begin());
        const auto found = m_descriptors.find(descriptor);
        if (found != m_descriptors.end()) {
            // Copied because the callback may remove its own descriptor, as RunDialog's does, and
            // would otherwise be destroyed while running.
            const std::function<void()> onReadable = found->second;
            onReadable();
        }
        return Step::Dispatched;
    }
    if (!m_updates.empty()) {
        idleMessage = false;
        const WindowId window = m_updates.begin()->first;
        m_paintTaken = false;
        Dispatch({window, WM_PAINT, 0, 0});
        // A window that does not read its update area would be asked to paint it for ever.
        if (!m_paintTaken)
            m_updates.erase(window);
        return Step::Dispatched;
    }
    const uint32_t now = m_system.Now();
    for (Timer& timer : m_timers) {
        if (!HasCome(timer.due, now))
            continue;
        // Missed ticks become one message and the timer keeps its rhythm: due 100, period 50 and
        // now 230 give 2 missed and a next due time of 250. It moves on before the dispatch, so a
        // nested loop does not fire the same tick again.
        const uint32_t missed = (now - timer.due) / timer.period;
        timer.due += (missed + 1) * timer.period;
        Dispatch({timer.window, WM_TIMER, timer.id, 0});
        // The handler may have changed the timer list, so the walk must not go on.
        return Step::Dispatched;
    }
    idleMessage = false;
    return Step::None;
}

bool MessageLoop::TakeInput(Message& message) {
    while (!m_events.empty()) {
        message = m_events.front().message;
        // Written before the window is checked, so an event that is then dropped still updates its
        // keys.
        WriteKeyStates(m_events.front().keys);
        m_events.pop_front();
        // Only the last of a run of moves to one window counts: a busy loop does not fall behind the pointer.
        while (message.id == WM_MOUSEMOVE && !m_events.empty() &&
               m_events.front().message.id == WM_MOUSEMOVE &&
               m_events.front().message.window == message.window) {
            message = m_events.front().message;
            m_events.pop_front();
        }
        if (!m_windows.contains(message.window))
            continue;
        const bool disabled = !IsEnabled(message.window);
        // A click on a window that waits for its dialog, or the focus given to it, shows the dialog instead,
        // as the one to answer.
        if (disabled && (IsButtonPress(message.id) || message.id == WM_SETFOCUS))
            BringDialogsToTop();
        // Messages other than input, such as WM_SETFOCUS, still reach a disabled window.
        if (IsInputMessage(message.id) && disabled)
            continue;
        return true;
    }
    return false;
}

void MessageLoop::Dispatch(const Message& message) {
    const auto found = m_windows.find(message.window);
    if (found != m_windows.end())
        found->second->OnMessage(message);
}

// Gives 0 for an overdue timer and -1 when there is none.
int32_t MessageLoop::TimeToNextTimer() const {
    if (m_timers.empty())
        return -1;
    const uint32_t now = m_system.Now();
    int32_t soonest = INT32_MAX;
    for (const Timer& timer : m_timers)
        soonest = std::min(soonest, std::max(static_cast<int32_t>(timer.due - now), 0));
    return soonest;
}

// Before the first idle call the answer is the largest value, as if idle were long ago. The
// unsigned difference holds across the clock's wrap.
uint32_t MessageLoop::TimeSinceIdle() const {
    return m_lastIdle ? m_system.Now() - *m_lastIdle : UINT32_MAX;
}

void MessageLoop::WaitForWork() {
    // The hook may itself make work, which would lie unserved through the sleep if it were not
    // looked for again.
    if (m_beforeWait) {
        m_beforeWait();
        if (HasWork())
            return;
    }
    // The look just made may have found the display gone: no event could end the wait then, and the loop
    // ends instead, as it does for a loss found anywhere else.
    if (m_system.IsGone())
        return;
    std::vector<pollfd> descriptors;
    for (const auto& entry : m_descriptors)
        descriptors.push_back({entry.first, POLLIN, 0});
    m_system.Wait(TimeToNextTimer(), descriptors);
    // Any returned event counts, so an error or hang-up also runs the callback. The search keeps a
    // descriptor still waiting to be served from being queued twice.
    for (const pollfd& descriptor : descriptors)
        if (descriptor.revents != 0 &&
            std::find(m_readable.begin(), m_readable.end(), descriptor.fd) == m_readable.end())
            m_readable.push_back(descriptor.fd);
}

} // namespace Platform::Window
