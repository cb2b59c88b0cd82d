#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/Controls/Label.h"
#include "OVFramework/Controls/Panel.h"

#include <cstdint>

namespace OV {

// The progress of a long operation ("Framework.ProgressBar"): an overlay as wide as the share done, the
// percentage, and the time remaining, given or estimated from the progress so far. The skin supplies the
// children "activeOverlay", "percentCompleteLabel" and "timeRemainingLabel"; a missing one is skipped. The
// value runs 0..100.
class LProgressBar : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LProgressBar>(out, parent, descriptor);
    }

    LProgressBar(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    // Finds the parts, hides the time remaining, reads the unit words of the framework strings, and sets the
    // value 0 in the range 0..100. Answers the base's result.
    OVRESULT Initialize() override;
    OVRESULT LayoutParts() override;
    // The overlay, the percentage and, while estimating, the time remaining follow the value.
    OVRESULT OnValueChanged() override;

    // Shows the time-remaining label with the seconds as hours, minutes and seconds. A negative count (the
    // "unknown" of the sender) changes nothing.
    virtual void SetTimeRemaining(int32_t seconds);
    // While on, the bar estimates the time remaining from the progress since it was switched on.
    virtual void SetEstimating(bool estimating);
    bool IsEstimating() const { return m_estimating; }

protected:
    ~LProgressBar() override = default;

private:
    RCPtr<LPanel> m_overlay;
    RCPtr<LLabel> m_timeRemainingLabel;
    RCPtr<LLabel> m_percentLabel;
    WString m_hourSingular;
    WString m_hourPlural;
    WString m_minuteSingular;
    WString m_minutePlural;
    WString m_secondSingular;
    WString m_secondPlural;
    WString m_remaining;
    double m_estimateStartTime = 0;
    double m_estimateStartValue = 0;
    double m_stampTime = 0;
    double m_stampValue = 0;
    bool m_estimating = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LProgressBar);
