#pragma once

#include <cstdint>

namespace Platform::Window {

// Window style bits as the application chooses them.
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;

// What the window manager is asked to offer (the _MOTIF_WM_HINTS property's first three words).
struct MotifHints {
    uint32_t flags = 0;
    uint32_t functions = 0;
    uint32_t decorations = 0;

    friend bool operator==(const MotifHints&, const MotifHints&) = default;
};

// The decorations and functions a window of the style has: a border always, moving and closing always (the
// application decides what closing does), the rest as the style's bits say.
MotifHints MotifHintsForStyle(uint32_t style);

// A window the user may resize: only one with a sizing border.
constexpr bool IsResizable(uint32_t style) {
    return (style & WS_THICKFRAME) != 0;
}

} // namespace Platform::Window
