#include "Platform/Window/X11ConnectionLoss.h"

#include "Platform/Graphics/LostDisplays.h"

// Xlib's own header, for the display lock; kept to this file for its macros.
#include <X11/Xlibint.h>

namespace Platform::Window {

namespace {

// What a lost connection's lock functions become.
template <class... Arguments>
void NoLock(Display*, Arguments...) {}

// Xlib expects no return from here. libX11 1.7 and later release the display lock before calling this, and
// the call that found the break releases it once more after; a libX11 that kept it held would deadlock a
// relock, and Xlib does not tell who holds it. So the connection's lock functions do nothing from now on: the
// second release frees nothing, and no lock is left that this thread could wait for (only it uses the
// connection, and nothing calls Xlib on it after the loss).
void OnConnectionLost(Display* display, void* gone) {
    if (display->lock_fns) {
        display->lock_fns->lock_display = NoLock;
        display->lock_fns->unlock_display = NoLock;
    }
    Graphics::LostDisplays::Add(display);
    *static_cast<bool*>(gone) = true;
}

} // namespace

void WatchForConnectionLoss(Display* display, bool& gone) {
    XSetIOErrorExitHandler(display, OnConnectionLost, &gone);
}

} // namespace Platform::Window
