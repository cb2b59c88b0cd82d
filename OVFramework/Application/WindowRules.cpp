/*
 * Derives a main window's style from its layout's size limits and fits a window's rectangle onto
 * the desktop. The style builds on the test for resizability; the fitting treats each axis alone
 * by the same steps.
 */
#include "OVFramework/Application/WindowRules.h"

#include <algorithm>

namespace OV {

namespace {

using Limit = LLayoutDescriptor::SizeLimitRule;

bool IsZero(const Limit& limit) {
    return limit.relative == 0 && limit.absolute == 0;
}

bool Agree(const Limit& a, const Limit& b) {
    return a.named == b.named && a.relative == b.relative && a.absolute == b.absolute;
}

// One axis: the window's edge moved back between the desktop's edges, its size cut to the desktop's.
void KeepOnAxis(int32_t& origin, int32_t& size, int32_t desktopOrigin, int32_t desktopSize) {
    // The size is cut before the position is tested, so the window can always fit. On a desktop
    // from 0 to 1920, a window at 1800 of width 400 would end at 2200 and moves to 1520.
    size = std::min(size, desktopSize);
    // Edges are added in 64 bits, where two 32-bit values cannot overflow.
    const int64_t end = int64_t{desktopOrigin} + desktopSize;
    if (origin < desktopOrigin)
        origin = desktopOrigin;
    else if (int64_t{origin} + size > end)
        origin = static_cast<int32_t>(end - size);
}

} // namespace

bool IsResizableLayout(const LLayoutDescriptor& layout) {
    const bool minimumZero = IsZero(layout.xMinimum) && IsZero(layout.yMinimum);
    const bool minimumIsMaximum =
        Agree(layout.xMinimum, layout.xMaximum) && Agree(layout.yMinimum, layout.yMaximum);
    const bool allReferenced =
        layout.xMinimum.named && layout.yMinimum.named && layout.xMaximum.named && layout.yMaximum.named;
    // Equal limits of 400 fix the size, but equal limits of zero do not.
    return (minimumZero || !minimumIsMaximum) && !allReferenced;
}

uint32_t MainWindowStyle(const LLayoutDescriptor& layout) {
    if (!IsResizableLayout(layout))
        return kFixedMainWindowStyle;
    const bool unlimited = layout.xMaximum.absolute == 0 && layout.yMaximum.absolute == 0 &&
                           !layout.xMaximum.named && !layout.yMaximum.named;
    return unlimited ? kMaximizableMainWindowStyle : kResizableMainWindowStyle;
}

RectT<int32_t> KeepOnDesktop(const RectT<int32_t>& window, const RectT<int32_t>& desktop) {
    RectT<int32_t> kept = window;
    KeepOnAxis(kept.x, kept.width, desktop.x, desktop.width);
    KeepOnAxis(kept.y, kept.height, desktop.y, desktop.height);
    return kept;
}

} // namespace OV
