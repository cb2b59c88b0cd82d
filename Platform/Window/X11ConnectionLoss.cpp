#include "Platform/Window/X11ConnectionLoss.h"

#include "Platform/Graphics/LostDisplays.h"

// Xlib's own header, for the display lock; kept to this file for its macros.
#include <X11/Xlibint.h>

namespace Platform::Window {

namespace {

// Xlib expects no return from here: it comes back with the display unlocked into the call that found the
// break, which unlocks it once more. Locking it again makes the two balance.
void OnConnectionLost(Display* display, void* gone) {
    LockDisplay(display);
    Graphics::LostDisplays::Add(display);
    *static_cast<bool*>(gone) = true;
}

} // namespace

void WatchForConnectionLoss(Display* display, bool& gone) {
    XSetIOErrorExitHandler(display, OnConnectionLost, &gone);
}

} // namespace Platform::Window
