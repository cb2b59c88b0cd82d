#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/Controls/ValueStep.h"

#include <cstdint>

namespace OV {

// The rotary value control ("Framework.Knob"), drawn as a strip of frames: looks 0 to N-1 (up to the first
// missing look) show the knob at the values i / (N - 1). After the gap, look N+1 is the focus overlay and
// look N+2 the disabled overlay, laid over every frame while the knob has the focus or is disabled. A left
// drag turns it linearly (right and up increase; Ctrl for fine steps) or, with a start or an end angle,
// radially: the pointer's angle around the centre gives the value. Arrow keys and the wheel move it by one
// unit of its range 0..127. Create parameters: "LINEAR_GESTURE_FULL_RANGE" (pixels for the whole range, 2
// or more; else about 128 in whole frames), "RADIAL_GESTURE_START_ANGLE" and "RADIAL_GESTURE_END_ANGLE"
// (degrees clockwise from straight up) and "FINE_ADJUST_MULTIPLIER" (0.25 unless another non-zero value);
// settings that are no finite number are ignored.
class LKnob : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LKnob>(out, parent, descriptor);
    }

    LKnob(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    // During a left drag the value waits for the drag's end and the current one is answered.
    double SetValue(double value) override;
    // The frame of the value.
    OVRESULT OnValueChanged() override;
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    OVRESULT OnMouseMoved(const RCPtr<LPointWithModifiersParam>& param) override;
    int32_t OnMouseWheelVertical(const RCPtr<LMouseWheelParam>& param) override;
    int32_t OnMouseWheelHorizontal(const RCPtr<LMouseWheelParam>& param) override;
    // The arrow keys: 0; 1 for any other key.
    int32_t OnKey(const RCPtr<LKeyParam>& key) override;
    // Reads the settings; range 0..127, linear. The base's failure is answered.
    OVRESULT Initialize() override;
    // Counts the frames, finds the overlays and the centre.
    OVRESULT LayoutParts() override;

    bool IsRadial() const { return m_radial; }
    int32_t GetFrameCount() const { return m_frameCount; }
    // The pixels of a linear drag over the whole range.
    int32_t GetFullRange() const { return m_fullRange; }
    double GetStartAngle() const { return m_startAngle; }
    double GetEndAngle() const { return m_endAngle; }
    double GetFineAdjustMultiplier() const { return m_fineMultiplier; }
    int32_t GetFocusOverlayIndex() const { return m_focusOverlay; }
    int32_t GetDisabledOverlayIndex() const { return m_disabledOverlay; }
    const PointT<int32_t>& GetCentre() const { return m_centre; }

protected:
    ~LKnob() override = default;

private:
    void ReadSettings();
    // A create parameter that is a finite number; false for none.
    bool ReadNumber(const char16_t* id, double& value) const;
    void LinearStep(const PointT<int32_t>& point);
    void RadialValue(const PointT<int32_t>& point);
    // The overlay's client part over every frame, or none.
    void ApplyOverlay(int32_t overlay, bool show);

    bool m_radial = false;
    int32_t m_linearFullRange = 0;
    int32_t m_fullRange = 128;
    double m_startAngle = 0;
    double m_endAngle = 0;
    double m_fineMultiplier = 0.25;
    int32_t m_frameCount = 0;
    PointT<int32_t> m_last;
    PointT<int32_t> m_previous;
    PointT<int32_t> m_centre;
    double m_deferredValue = -1.0;
    int32_t m_focusOverlay = -1;
    int32_t m_disabledOverlay = -1;
    ValueStep m_valueStep;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LKnob);
