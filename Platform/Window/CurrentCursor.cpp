#include "Platform/Window/CurrentCursor.h"

#include <atomic>

namespace Platform::Window {

namespace {

// Read by any thread that asks (the splash runs on its own), set by the UI thread.
std::atomic<uintptr_t> g_current{0};

} // namespace

uintptr_t SetCurrentCursor(WindowSystem& system, WindowId window, uintptr_t cursor) {
    const uintptr_t previous = g_current.exchange(cursor);
    if (previous != cursor)
        system.DefineCursor(window, cursor);
    return previous;
}

uintptr_t GetCurrentCursor() {
    return g_current.load();
}

} // namespace Platform::Window
