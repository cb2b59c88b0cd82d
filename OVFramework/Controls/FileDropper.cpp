/*
 * Turns a left press into a free drag and has the parent remove the control once the drag ends.
 */
#include "OVFramework/Controls/FileDropper.h"

namespace OV {

namespace {

// Drag mode 1 moves the control over drop targets, here on both axes.
constexpr int32_t kFreeMoveWithDropTargets = 1;
constexpr int32_t kBothAxes = 0x03;

} // namespace

OVRESULT LFileDropper::EndDragMove() {
    const RCPtr<LControl> self(this);
    const OVRESULT result = LControl::EndDragMove();
    // Deferred, because the control is still running its own method here.
    if (const RCPtr<LControl> parent = GetParent())
        parent->CloseChildDeferred(self);
    return result;
}

OVRESULT LFileDropper::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    if (conditions->WentOn() & kLeftPressed) {
        // Set first, so that the base class handles this press with the drag mode in place.
        SetDragMode(kFreeMoveWithDropTargets, kBothAxes);
        SetMode(0);
    }
    return LControl::OnConditionsChanged(conditions);
}

OVRESULT LFileDropper::LayoutParts() {
    SetNotFocusable(true);
    SetVisible(true);
    return S_OK;
}

} // namespace OV
