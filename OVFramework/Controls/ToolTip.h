#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/ToolTip.h"

#include <cstdint>

namespace OV {

// The small text window under the pointer ("Framework.ToolTip"), made by its owner from the skin's "toolTip"
// as a child. It owns its timing: visible 500 ms after Show, or at once while another tool tip went less
// than 50 ms ago, so that moving along a row of controls needs no new wait; gone 5000 ms after it became
// visible. Every Show works on a fresh tool tip: Hide has the owner close it at its next idle pass.
class LToolTip : public LControl, public IToolTip {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LToolTip>(out, parent, descriptor);
    }

    enum ShowState : int32_t { kHidden = 0, kWaiting = 1, kShown = 2 };

    LToolTip(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    bool IsTransparentAt(const PointT<int32_t>& /*point*/) override { return false; }
    OVRESULT OnIdle() override;
    // Not focusable; the description's create parameters are not applied.
    OVRESULT ApplyCreateParams() override;
    // A new tool tip stays hidden until it is shown.
    OVRESULT LayoutParts() override;

    void Show() override;
    void Hide() override;
    // 20 pixels below the pointer, kept inside the root window.
    void PlaceAtPointer();

    int32_t GetShowState() const { return m_showState; }

protected:
    ~LToolTip() override = default;

private:
    void BecomeVisible(uint32_t now);

    int32_t m_showState = kHidden;
    uint32_t m_timeStamp = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LToolTip);
