#pragma once

#include "OVFramework/Controls/Panel.h"
#include "OVFramework/Controls/PressRepeat.h"
#include "OVFramework/Controls/ValueStep.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace OV {

// The linear value control ("Framework.Slider"): a thumb that moves on a straight track between the hidden
// markers "thumbStart" (value 0) and "thumbEnd" (value 1), which may lie in any direction. The thumb is a
// copy of the start marker made at initialisation. Dragging the thumb follows the pointer's foot on the
// track; a click on the track or on the thumb steps toward the pointer, or lands the thumb under it when it
// is within one step, and a press held on the track steps again after 0.3 s and then every 0.1 s. The arrow
// keys and the wheel move the value by one unit of its range 0..127. Looks: 0 normal, 1 the focus inside, 2
// disabled. Without either marker there is no thumb to make or move; value, keys and wheel still work.
class LSlider : public LPanel {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LSlider>(out, parent, descriptor);
    }

    LSlider(const RCPtr<LControl>& parent, const WString& name) : LPanel(parent, name) {}

    // While the thumb is dragged the value waits for the drag's end and the current one is answered; else
    // the value moves the thumb.
    double SetValue(double value) override;
    // The thumb follows the markers.
    OVRESULT CheckClientRectChanged() override;
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    int32_t OnMouseWheelVertical(const RCPtr<LMouseWheelParam>& param) override;
    int32_t OnMouseWheelHorizontal(const RCPtr<LMouseWheelParam>& param) override;
    // A click on the track steps toward the pointer.
    OVRESULT OnBeforeLeftClick(const RCPtr<LMouseButtonParam>& param) override;
    // The arrow keys, from the thumb or from the slider itself; the others go on as for any panel.
    OVRESULT HandleHotKey(const RCPtr<LKeyParam>& key) override;
    int32_t OnKey(const RCPtr<LKeyParam>& key) override;
    // Steps again while the press on the track lasts.
    OVRESULT OnIdle() override;
    // Makes the thumb from the start marker; range 0..127, linear; a press on the track drags at once. The
    // panel's failure gives E_FAIL.
    OVRESULT Initialize() override;
    // A new skin keeps the thumb as a copy of its start marker; any other child the skin lacks is refused.
    OVRESULT AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor) override;
    // The markers hide; the thumb takes its place.
    OVRESULT LayoutParts() override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

    const RCPtr<LControl>& GetThumb() const { return m_thumb; }
    bool IsDragging() const { return m_dragging; }
    bool IsTrackRepeating() const { return m_trackRepeat; }
    double GetStep() const { return m_step; }
    // The place on the track (parent content coordinates) nearest to the point less the grab offset: the
    // thumb's place for the pointer at the point. The thumb's own place without both markers.
    PointT<int32_t> ProjectToTrack(const PointT<int32_t>& point, const PointT<int32_t>& grab) const;

protected:
    ~LSlider() override = default;

private:
    int OnThumbMouseMove(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnThumbLeftDragCondition(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    // A click of the pointer on the thumb is a click on the slider there: the thumb lands under the pointer.
    int OnThumbLeftClick(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);

    // The start marker's description under the name "thumb", placed by absolute values alone.
    RCPtr<LControlDescriptor> MakeThumbDescriptor() const;
    // Takes the child "thumb" and listens to it, once.
    void AdoptThumb();
    void UpdateThumb();
    void MoveThumb(const PointT<int32_t>& position);
    bool HasTrack() const { return m_thumb && m_thumbStart && m_thumbEnd; }
    PointT<double> Start() const;
    PointT<double> End() const;
    PointT<int32_t> ThumbPosition() const;
    // The share of the track from the start to the place; false when the markers coincide.
    bool FractionAt(const PointT<int32_t>& position, double& fraction) const;
    // The point of the slider's own coordinates in its content's.
    PointT<int32_t> ToContent(const PointT<int32_t>& point) const;
    void StepTowards(const PointT<int32_t>& point);
    void StopTrackRepeat();

    RCPtr<LNotificationHandler<LSlider>> m_sliderHandler;
    RCPtr<LControl> m_thumb;
    RCPtr<LControl> m_thumbStart;
    RCPtr<LControl> m_thumbEnd;
    bool m_dragging = false;
    // The thumb's left press has neither become a drag nor been released off the thumb: the click that ends
    // it is the pointer's. A drag's end and Enter's click without pointer leave the thumb where it is.
    bool m_thumbPressed = false;
    PointT<int32_t> m_grabOffset;
    double m_step = 0.1;
    bool m_trackRepeat = false;
    PressRepeat m_repeat;
    double m_deferredValue = -1.0;
    ValueStep m_valueStep;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LSlider);
