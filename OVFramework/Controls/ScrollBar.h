#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/PressRepeat.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace OV {

// The scroll bar ("Framework.ScrollBar"): a value 0..1 shown as a thumb on a track between two step
// buttons. The skin supplies the buttons "dec" and "inc", the track "channel" (look 0 the track, look 1 the
// paging highlight) and the thumb "thumb" inside it; a missing part switches its behaviour off. A press on
// the track pages towards the pointer, at once, after 0.4 s and then every 0.2 s; the step buttons step by
// the line step; the thumb drags the value; the arrow, page, Home and End keys a sibling does not want move
// it. Steps are shares of the range. Scroll views drive the range, the steps and the thumb's proportion.
class LScrollbar : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LScrollbar>(out, parent, descriptor);
    }

    LScrollbar(const RCPtr<LControl>& parent, const WString& name);

    // Key mask bits.
    enum KeyMaskBit : uint32_t {
        kKeyUp = 0x01,
        kKeyDown = 0x02,
        kKeyLeft = 0x04,
        kKeyRight = 0x08,
        kKeyPageUp = 0x10,
        kKeyPageDown = 0x20,
        kKeyHome = 0x40,
        kKeyEnd = 0x80,
    };

    // Finds the parts and listens to them; the orientation follows the step buttons' places. E_FAIL when
    // the base fails.
    OVRESULT Initialize() override;
    // The parts never take the focus; the thumb is never shorter than it is thick.
    OVRESULT LayoutParts() override;

    // Which keys the bar answers; the first mask other than 0 makes it listen to keys. The low byte is
    // stored; E_INVALIDARG when the mask does not fit in it.
    OVRESULT SetKeyMask(uint32_t mask);
    uint8_t GetKeyMask() const { return m_keyMask; }
    bool IsVertical() const { return m_vertical; }

    double GetLineStep() const { return m_lineStep; }
    void SetLineStep(double step) { m_lineStep = step; }
    double GetPageStep() const { return m_pageStep; }
    void SetPageStep(double step) { m_pageStep = step; }
    double GetThumbProportion() const { return m_thumbProportion; }
    // The share of the track the thumb covers; the thumb follows.
    void SetThumbProportion(double proportion);
    double GetThumbLength() const { return m_thumbLength; }
    // The thumb's length along the track, at least the minimum length, and its place from the value.
    void UpdateThumbSize();
    void UpdateThumbPosition();
    // Where a point of the channel's client area lies: 1 on the track before the thumb, 2 after it, else 0.
    int32_t HitTestChannel(const PointT<double>& point) const;
    void UpdatePagingHighlight();
    void ClearPagingHighlight();
    bool IsDragging() const { return m_dragging; }
    int32_t GetPagingRegion() const { return m_pagingRegion; }

    // While the thumb is dragged the value waits for the release and the current one is answered; else the
    // value, limited to 0..1, moves the thumb.
    double SetValue(double value) override;
    // Keeps the value in the range's units.
    OVRESULT SetValueRange(double minimum, double maximum, int32_t scaleType) override;
    // The track follows the channel.
    OVRESULT CheckClientRectChanged() override;
    // Pages again while the press on the track lasts.
    OVRESULT OnIdle() override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LScrollbar() override = default;

private:
    int OnChannelLeftDragCondition(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnChannelHoverCondition(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnThumbMouseMove(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnThumbLeftDragCondition(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnStepButtonAutoRepeat(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnSiblingKeyNotification(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);

    // The value without waiting for a drag, limited to 0..1, with the thumb following.
    void ApplyValue(double value);
    // The track from the channel's client area.
    void UpdateTrackGeometry();
    // The thumb's place and length along the axis, in the channel's content.
    double ThumbPosition() const;
    double ThumbExtent() const;
    // The thumb's position rule along the axis gets the place.
    void MoveThumb(double position);
    // Room the thumb moves in; 0 or less when it fills the track.
    double FreeSpan() const { return m_trackEnd - m_trackStart - m_thumbLength; }
    // The pointer in the channel's client area; false when it is not over the channel.
    bool PointerInChannel(PointT<double>& point) const;
    void StepPage();

    RCPtr<LNotificationHandler<LScrollbar>> m_barHandler;
    bool m_vertical = true;
    RCPtr<LControl> m_channel;
    RCPtr<LButton> m_thumb;
    double m_lineStep = 0.02;
    double m_pageStep = 0.2;
    double m_thumbProportion = 0.1;
    double m_minimumThumbLength = 10.0;
    double m_thumbLength = 0;
    double m_trackStart = 0;
    double m_trackEnd = 0;
    double m_trackOrigin = 0;
    bool m_dragging = false;
    PointT<int32_t> m_grabOffset;
    int32_t m_pagingRegion = 0;
    // Paging repeats after 0.4 s, then every 0.2 s.
    PressRepeat m_paging{0.4, 0.2};
    double m_pendingValue = -1.0;
    uint8_t m_keyMask = 0;
    bool m_listensToKeys = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LScrollbar);
