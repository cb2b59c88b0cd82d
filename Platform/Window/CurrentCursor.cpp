#include "Platform/Window/CurrentCursor.h"

#include <atomic>

namespace Platform::Window {

namespace {

// Read by any thread that asks (the splash runs on its own), set by the UI thread.
std::atomic<Shell::CursorHandle> g_current{0};

} // namespace

Shell::CursorHandle SetCurrentCursor(WindowSystem& system, WindowId window, Shell::CursorHandle cursor) {
    const Shell::CursorHandle previous = g_current.exchange(cursor);
    if (previous != cursor)
        system.DefineCursor(window, cursor);
    return previous;
}

Shell::CursorHandle GetCurrentCursor() {
    return g_current.load();
}

} // namespace Platform::Window
