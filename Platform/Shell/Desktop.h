#pragma once

#include <cstdint>

namespace Platform::Shell {

// Cursor and icon handles: 0 for none, a system cursor number below, or a resource id of the program (cursors
// 102 and 103, the icon 128).
using CursorHandle = uintptr_t;
using IconHandle = uintptr_t;

enum SystemCursor : CursorHandle {
    kCursorArrow = 32512,
    kCursorIBeam = 32513,
    kCursorWait = 32514,
    kCursorCross = 32515,
    kCursorUpArrow = 32516,
    kCursorSizeNWSE = 32642,
    kCursorSizeNESW = 32643,
    kCursorSizeWE = 32644,
    kCursorSizeNS = 32645,
    kCursorSizeAll = 32646,
    kCursorNo = 32648,
    kCursorHand = 32649,
    kCursorAppStarting = 32650,
    kCursorHelp = 32651,
};

inline constexpr CursorHandle kCursorResourceDropMove = 102;
inline constexpr CursorHandle kCursorResourceDropCopy = 103;
inline constexpr IconHandle kProgramIcon = 128;

struct DesktopRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The desktop as the program sees it. Until the window system takes over, the headless desktop answers: a
// 1024 x 768 work area, the pointer at (0, 0), a warp that fails, and a cursor show count.
class Desktop {
public:
    virtual DesktopRect GetWorkArea() = 0;
    virtual void GetPointer(int32_t& x, int32_t& y) = 0;
    // false when the pointer cannot be moved.
    virtual bool WarpPointer(int32_t x, int32_t y) = 0;
    // Adds 1 (show) or -1 and answers the new count; the cursor shows while it is 0 or more.
    virtual int32_t ShowCursor(bool show) = 0;

protected:
    ~Desktop() = default;
};

Desktop& GetDesktop();
// Installs the window system's desktop (null: the headless one again).
void SetDesktop(Desktop* desktop);

} // namespace Platform::Shell
