/*
 * Requests about a window pass through Find, which answers null for an unknown window and, once
 * the display is lost, for every window, so most calls then do nothing. What passes is written to
 * the request log and, where it matters later, kept in the window's state. Size, move and focus
 * changes are queued as events through Inject, and the message loop receives them at its next
 * TakeEvents. Wait drives the simulated clock and runs the actions scheduled with At, at most one
 * per call.
 */
#include "Platform/Window/TwinWindowSystem.h"

#include "Platform/Window/Log.h"

#include <poll.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Platform::Window {

namespace {

// Gives position, then size: x 10, y 20, width 300 and height 200 become "10,20 300x200".
std::string Describe(const Rect& rect) {
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

} // namespace

// The windows stay in the map after the display is lost; the check of m_gone hides them, so
// callers need no test of their own. The pointer is valid until that window is destroyed.
TwinWindowSystem::Window* TwinWindowSystem::Find(WindowId window) {
    const auto found = m_windows.find(window);
    return m_gone || found == m_windows.end() ? nullptr : &found->second;
}

const TwinWindowSystem::Window* TwinWindowSystem::Find(WindowId window) const {
    const auto found = m_windows.find(window);
    return m_gone || found == m_windows.end() ? nullptr : &found->second;
}

void TwinWindowSystem::Record(std::string line) {
    m_requests.push_back(std::move(line));
}

WindowId TwinWindowSystem::CreateWindow(const WindowDescription& description) {
    if (m_cannotOpen || m_gone) {
        WriteLogLine("No window: the display \"twin\" cannot be opened");
        return 0;
    }
    // Ids count up from 1 and are not reused after a destroy, so 0 can mean failure.
    const WindowId id = m_nextId++;
    m_windows[id] = {description};
    // Ten characters and the terminating zero fit.
    char style[16];
    std::snprintf(style, sizeof style, "0x%08X", description.style);
    Record("create " + std::to_string(id) + " class=" + description.className +
           " title=" + description.title + " client=" + Describe(description.client) + " style=" + style);
    return id;
}

void TwinWindowSystem::DestroyWindow(WindowId window) {
    if (!Find(window)) {
        WriteLogLine("Window " + std::to_string(window) + " is destroyed already: not destroyed again");
        return;
    }
    // Events already queued for the window stay in m_events and are still delivered; the message
    // loop drops those of windows it no longer knows.
    m_windows.erase(window);
    Record("destroy " + std::to_string(window));
}

void TwinWindowSystem::SetTitle(WindowId window, const std::string& title) {
    if (Window* found = Find(window)) {
        found->description.title = title;
        Record("title " + std::to_string(window) + " " + title);
    }
}

// Just the sizes are recorded, not the pixels. Each pointer is dereferenced, so none may be null.
void TwinWindowSystem::SetIcons(WindowId window, std::span<const Graphics::Image* const> icons) {
    if (!Find(window))
        return;
    std::string line = "icons " + std::to_string(window);
    for (const Graphics::Image* icon : icons)
        line += " " + std::to_string(icon->GetWidth()) + "x" + std::to_string(icon->GetHeight());
    Record(line);
}

// Returns whether the window was visible before the call. The request is recorded even when it
// changes nothing.
bool TwinWindowSystem::Show(WindowId window, int command) {
    Window* found = Find(window);
    if (!found)
        return false;
    const bool wasVisible = found->visible;
    Record("show " + std::to_string(window) + " " + std::to_string(command));
    // A minimized window counts as not visible here, and any command other than these three clears
    // the minimized state.
    found->minimized = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
    found->visible = command != SW_HIDE && !found->minimized;
    if (found->visible && found->description.focusWhenMapped)
        MoveFocus(window);
    return wasVisible;
}

bool TwinWindowSystem::IsVisible(WindowId window) const {
    const Window* found = Find(window);
    return found && found->visible;
}

bool TwinWindowSystem::IsMinimized(WindowId window) const {
    const Window* found = Find(window);
    return found && found->minimized;
}

void TwinWindowSystem::SetClientArea(WindowId window, const Rect& client) {
    Window* found = Find(window);
    if (!found)
        return;
    Record("client " + std::to_string(window) + " " + Describe(client));
    // As the server does, the new configuration comes back as messages.
    const Rect old = found->description.client;
    // Stored before the messages are queued, so whoever handles them already reads the new area.
    // Only what changed is reported: moving a 100x50 window from x 0 to x 10 queues WM_MOVE alone.
    found->description.client = client;
    if (client.width != old.width || client.height != old.height)
        Inject({window, WM_SIZE, SIZE_RESTORED, MakeLParam(client.width, client.height)});
    if (client.x != old.x || client.y != old.y)
        Inject({window, WM_MOVE, 0, MakeLParam(client.x, client.y)});
}

void TwinWindowSystem::SetSizeLimits(WindowId window, const SizeLimits& limits) {
    if (Find(window))
        Record("limits " + std::to_string(window) + " " + std::to_string(limits.minWidth) + "x" +
               std::to_string(limits.minHeight) + " " + std::to_string(limits.maxWidth) + "x" +
               std::to_string(limits.maxHeight));
}

Rect TwinWindowSystem::GetClientArea(WindowId window) const {
    const Window* found = Find(window);
    return found ? found->description.client : Rect{};
}

FrameExtents TwinWindowSystem::GetFrameExtents(WindowId window) {
    return Find(window) ? m_frame : FrameExtents{};
}

void TwinWindowSystem::BringToTop(WindowId window) {
    if (Find(window))
        Record("top " + std::to_string(window));
}

bool TwinWindowSystem::BringProcessToTop(int process) {
    if (m_gone)
        return false;
    Record("top process " + std::to_string(process));
    // No other program shows a window here.
    return false;
}

void TwinWindowSystem::SetDialogOwner(int process, WindowId owner) {
    if (!m_gone)
        Record("owner of process " + std::to_string(process) + " " + std::to_string(owner));
}

void TwinWindowSystem::SetTopMost(WindowId window, bool topMost) {
    if (Find(window))
        Record("topmost " + std::to_string(window) + " " + (topMost ? "1" : "0"));
}

void TwinWindowSystem::SetFocus(WindowId window) {
    Window* found = Find(window);
    if (!found)
        return;
    Record("focus " + std::to_string(window));
    MoveFocus(window);
}

// Queues a message just for windows whose focus state changes, so giving the focus to the window
// that has it queues nothing.
void TwinWindowSystem::MoveFocus(WindowId window) {
    for (auto& [id, state] : m_windows)
        if (state.focus != (id == window)) {
            state.focus = id == window;
            Inject({id, state.focus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0});
        }
}

bool TwinWindowSystem::HasFocus(WindowId window) const {
    const Window* found = Find(window);
    return found && found->focus;
}

DrawingTarget TwinWindowSystem::GetDrawingTarget(WindowId window) const {
    return {nullptr, Find(window) ? window : 0, nullptr};
}

void TwinWindowSystem::DefineCursor(WindowId window, Shell::CursorHandle cursor) {
    if (Find(window))
        Record("cursor " + std::to_string(window) + " " + std::to_string(cursor));
}

void TwinWindowSystem::Flush() {}

void TwinWindowSystem::TakeEvents(std::deque<Event>& events) {
    // The loss takes effect before anything is handed over, so events still queued at that moment
    // are not delivered.
    if (m_lossUnseen)
        LoseDisplay();
    if (m_gone)
        return;
    events.insert(events.end(), m_events.begin(), m_events.end());
    m_events.clear();
}

void TwinWindowSystem::Wait(int32_t timeout, std::span<pollfd> descriptors) {
    ++m_waits;
    // A wake raised before the wait ends it at once, with the clock unmoved.
    if (m_wake.Take())
        return;
    // A zero timeout only looks at the descriptors, and poll writes its results into the caller's
    // span.
    if (!descriptors.empty() && poll(descriptors.data(), descriptors.size(), 0) > 0)
        return;
    const auto next = m_scheduled.begin();
    // At clock 100 with an action due at 150, a timeout of 80 runs it at 150, while a timeout of
    // 30 moves the clock to 130 and leaves it scheduled. The signed difference is negative for an
    // action Advance has passed: it runs now and the clock does not go back.
    if (next != m_scheduled.end() && (timeout < 0 || static_cast<int32_t>(next->first - m_now) <= timeout)) {
        if (static_cast<int32_t>(next->first - m_now) > 0)
            m_now = next->first;
        // Taken out of the schedule before it runs, so a wait made from within the action does not
        // find it again.
        const std::function<void()> action = std::move(next->second);
        m_scheduled.erase(next);
        action();
        // A wake-up the action brought ends this wait, not the next.
        m_wake.Take();
        return;
    }
    if (timeout >= 0) {
        m_now += static_cast<uint32_t>(timeout);
        return;
    }
    // Nothing on the twin's clock can end the wait: a descriptor that another process answers on, or a wake
    // from another thread, within the patience the test gave.
    if (descriptors.empty() && m_sleepPatience.count() == 0)
        throw std::logic_error("The loop waits for ever: nothing is scheduled on the twin window system");
    // The wake descriptor goes last in a copy, so the caller's entries keep their positions and
    // can be copied back by count.
    std::vector<pollfd> all(descriptors.begin(), descriptors.end());
    all.push_back({m_wake.GetDescriptor(), POLLIN, 0});
    m_asleep.store(true);
    const int ready =
        poll(all.data(), all.size(), descriptors.empty() ? static_cast<int>(m_sleepPatience.count()) : -1);
    m_asleep.store(false);
    // Reached only without descriptors, since with them poll has no time limit.
    if (ready == 0)
        throw std::logic_error("The loop waits for ever: nothing woke it while the twin window system slept");
    // Hands the poll results back to the caller, without the wake entry.
    std::copy_n(all.begin(), descriptors.size(), descriptors.begin());
    m_wake.Take();
}

// Key changes are worked out in the order of injection and travel with the event, so m_keys can be
// ahead of what the loop has taken.
void TwinWindowSystem::Inject(const Message& message) {
    std::vector<KeyChange> changes;
    m_keys.Apply(message, changes);
    m_events.push_back({message, {}, std::move(changes)});
}

void TwinWindowSystem::InjectExpose(WindowId window, const Rect& area) {
    m_events.push_back({{window, WM_PAINT, 0, 0}, area, {}});
}

// The time is absolute on the simulated clock. Actions for the same time run in the order they
// were added, one per wait.
void TwinWindowSystem::At(uint32_t time, std::function<void()> action) {
    m_scheduled.emplace(time, std::move(action));
}

void TwinWindowSystem::SetDesktop(const Rect& desktop, const Rect& workArea) {
    m_desktop = desktop;
    m_workArea = workArea;
}

// May be called repeatedly, as TakeEvents does once an unseen loss is set; the log line is written
// the first time only.
void TwinWindowSystem::LoseDisplay() {
    if (!m_gone)
        WriteLogLine("The connection to the display \"twin\" broke: nothing more is shown");
    m_gone = true;
}

} // namespace Platform::Window
