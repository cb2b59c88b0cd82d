#pragma once

#include <X11/Xlib.h>

namespace Platform::Window {

// Lets the program go on when the connection to the display breaks: `gone` becomes true and the display is
// one of Graphics::LostDisplays, after which nothing may call Xlib on it again, not even to close it.
void WatchForConnectionLoss(Display* display, bool& gone);

} // namespace Platform::Window
