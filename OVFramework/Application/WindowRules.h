#pragma once

#include "OVFramework/ControlBase/LayoutDescriptor.h"
#include "OVFramework/Utilities/Graphics/RectT.h"

#include <cstdint>

namespace OV {

// Window styles of top-level windows.
inline constexpr uint32_t kFixedMainWindowStyle = 0x00CA0000;
inline constexpr uint32_t kResizableMainWindowStyle = 0x00CE0000;
inline constexpr uint32_t kMaximizableMainWindowStyle = 0x00CF0000;

// Whether the user may resize a window whose top-level control has the layout: its minimum is zero or differs
// from its maximum, and not all four limits refer to another control.
bool IsResizableLayout(const LLayoutDescriptor& layout);
// The main window's style for its control's layout: fixed, resizable, or resizable and maximizable when the
// maximum is unlimited.
uint32_t MainWindowStyle(const LLayoutDescriptor& layout);

// The window moved and shrunk so that it lies on the desktop: wider (taller) than the desktop it takes the
// desktop's width (height) keeping its left (top) edge, then it moves right (down) to the desktop's left
// (top) edge or left (up) until it ends at the desktop's right (bottom) edge.
RectT<int32_t> KeepOnDesktop(const RectT<int32_t>& window, const RectT<int32_t>& desktop);

} // namespace OV
