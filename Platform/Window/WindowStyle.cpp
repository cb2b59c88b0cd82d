/*
 * Translates style bits into Motif hints, starting from what every window gets and adding to it
 * for each style present.
 */
#include "Platform/Window/WindowStyle.h"

namespace Platform::Window {

namespace {

constexpr uint32_t kHintsFunctions = 1;
constexpr uint32_t kHintsDecorations = 2;

// Bit 1 is left out of both sets: Motif reads it as everything except the bits listed.
constexpr uint32_t kFunctionResize = 2;
constexpr uint32_t kFunctionMove = 4;
constexpr uint32_t kFunctionMinimize = 8;
constexpr uint32_t kFunctionMaximize = 16;
constexpr uint32_t kFunctionClose = 32;

constexpr uint32_t kDecorBorder = 2;
constexpr uint32_t kDecorResizeHandle = 4;
constexpr uint32_t kDecorTitle = 8;
constexpr uint32_t kDecorMenu = 16;
constexpr uint32_t kDecorMinimize = 32;
constexpr uint32_t kDecorMaximize = 64;

} // namespace

MotifHints MotifHintsForStyle(uint32_t style) {
    MotifHints hints{kHintsFunctions | kHintsDecorations, kFunctionMove | kFunctionClose, kDecorBorder};
    const auto add = [&](uint32_t bit, uint32_t function, uint32_t decoration) {
        // Compares the whole mask because WS_CAPTION has two bits: 0x00800000 alone adds no title.
        // WS_CAPTION with WS_THICKFRAME gives functions 4+32+2 = 38 and decorations 2+8+4 = 14.
        if ((style & bit) == bit) {
            hints.functions |= function;
            hints.decorations |= decoration;
        }
    };
    add(WS_CAPTION, 0, kDecorTitle);
    add(WS_SYSMENU, 0, kDecorMenu);
    add(WS_THICKFRAME, kFunctionResize, kDecorResizeHandle);
    add(WS_MINIMIZEBOX, kFunctionMinimize, kDecorMinimize);
    add(WS_MAXIMIZEBOX, kFunctionMaximize, kDecorMaximize);
    return hints;
}

} // namespace Platform::Window
