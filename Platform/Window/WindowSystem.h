#pragma once

#include "Platform/Graphics/Image.h"
#include "Platform/Shell/Desktop.h"
#include "Platform/Window/KeyTracker.h"
#include "Platform/Window/Message.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>

struct pollfd;

namespace Platform::Window {

using Graphics::Rect;

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

// A top-level window to create.
struct WindowDescription {
    // The window's class (WM_CLASS), the application's name.
    std::string className;
    std::string title;
    // Where the client area goes, in root coordinates, and its size.
    Rect client;
    // Window style bits (WindowStyle.h): decorations, and whether the user may resize it.
    uint32_t style = 0;
    // The window it belongs to (WM_TRANSIENT_FOR), or none.
    WindowId owner = 0;
    bool modal = false;
    // Takes the keyboard focus when it is mapped: without a window manager nobody gives it.
    bool focusWhenMapped = false;
    // A splash screen: the window manager's splash type, no decorations, never the keyboard focus.
    bool splash = false;
};

// The frame that the window manager puts around a client area.
struct FrameExtents {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// The client sizes the user may give a resizable window: the least, and the largest (0: no limit on that
// axis).
struct SizeLimits {
    int32_t minWidth = 1;
    int32_t minHeight = 1;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;

    friend bool operator==(const SizeLimits&, const SizeLimits&) = default;
};

// What a presenter draws on: the X connection, the window and its visual, as opaque values (all null on
// the twin, which draws nowhere).
struct DrawingTarget {
    void* display = nullptr;
    uint64_t drawable = 0;
    void* visual = nullptr;
};

// What the window system reports: a message for a window, or an exposed area of one (message.id WM_PAINT,
// which the loop adds to the window's update area). A key or button message comes with the changes it makes
// to the key states, which are written just before it is dispatched.
struct Event {
    Message message;
    Rect exposed;
    std::vector<KeyChange> keys = {};
};

// The window system of one thread: the X server (X11WindowSystem) or its in-process twin (TwinWindowSystem).
// Requests for windows it does not know, or after the display went away, do nothing. One thread only, but
// for Wake.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // A new unmapped window; 0 when it cannot be made (one line says why).
    virtual WindowId CreateWindow(const WindowDescription& description) = 0;
    // Destroys the window once; a second destroy of the same window is told in one line and sends nothing.
    virtual void DestroyWindow(WindowId window) = 0;
    virtual void SetTitle(WindowId window, const std::string& title) = 0;
    // The window's icons, each size one image (straight ARGB).
    virtual void SetIcons(WindowId window, std::span<const Graphics::Image* const> icons) = 0;
    // Maps, minimizes or unmaps the window by the show command; true when it was visible before.
    virtual bool Show(WindowId window, int command) = 0;
    virtual bool IsVisible(WindowId window) const = 0;
    virtual bool IsMinimized(WindowId window) const = 0;
    // Moves and sizes the window so that its client area becomes the rectangle (root coordinates); the new
    // configuration comes back as WM_SIZE and WM_MOVE.
    virtual void SetClientArea(WindowId window, const Rect& client) = 0;
    // What the window manager lets the user do to a resizable window's size; a window of fixed size keeps its
    // own.
    virtual void SetSizeLimits(WindowId window, const SizeLimits& limits) = 0;
    // The client area in root coordinates, as the last configuration told it.
    virtual Rect GetClientArea(WindowId window) const = 0;
    // The window manager's frame around the client area; none without one.
    virtual FrameExtents GetFrameExtents(WindowId window) = 0;
    // Raises the window and asks the window manager to activate it.
    virtual void BringToTop(WindowId window) = 0;
    // The same for the windows of another program's process group (its leader's id), such as the desktop's
    // dialog that this one runs, those minimized shown again first; false when it has none shown or
    // minimized.
    virtual bool BringProcessToTop(int process) = 0;
    // Marks the top-level windows of the dialog's process group (its leader's id) as the window's
    // (WM_TRANSIENT_FOR), those it shows already and those it makes from now on, whatever the dialog program
    // sets: the window manager keeps them above the window. Owner 0: its windows are no longer marked.
    virtual void SetDialogOwner(int process, WindowId owner) = 0;
    virtual void SetTopMost(WindowId window, bool topMost) = 0;
    // Gives the window the keyboard focus (once it is mapped).
    virtual void SetFocus(WindowId window) = 0;
    virtual bool HasFocus(WindowId window) const = 0;
    virtual DrawingTarget GetDrawingTarget(WindowId window) const = 0;
    // Shows the cursor (a system cursor number or the program's cursor resource) over the window at once.
    virtual void DefineCursor(WindowId window, Shell::CursorHandle cursor) = 0;
    // The root window's area, and the part of it the desktop leaves to windows (the root's without a hint).
    virtual Rect GetDesktopArea() = 0;
    virtual Rect GetWorkArea() = 0;

    // The connection broke, or was given up when another client destroyed one of the windows: nothing is
    // drawn or requested any more.
    virtual bool IsGone() const = 0;
    // Milliseconds of a steady clock.
    virtual uint32_t Now() const = 0;
    // Sends the requests made so far.
    virtual void Flush() = 0;
    // Sends the requests made so far, then moves what has arrived into `events`, without waiting.
    virtual void TakeEvents(std::deque<Event>& events) = 0;
    // Waits until an event arrives, one of the descriptors can be read, the timeout (milliseconds;
    // negative: none) ran out, or Wake is called (one made since the last wait, too).
    virtual void Wait(int32_t timeout, std::span<pollfd> descriptors) = 0;
    // Any thread: ends the wait under way, or else the next one, at once.
    virtual void Wake() = 0;
};

} // namespace Platform::Window
