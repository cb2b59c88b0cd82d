#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/Controls/Button.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace OV {

// A level shown as a bar ("Framework.LevelMeter"), with a peak marker and a clip light, driven by its owner,
// which reports level, peak (both 0..1) and a clip counter. The skin supplies "activeOverlay" (in a wide
// meter the lit bar from the left, as long as the level; in a tall one the cover from the top of what the
// level leaves dark, over a lit bar drawn beneath), the button "clipButton", lit at a value of 0.5 or more,
// and optionally the markers "peakLo" (peak 0) and "peakHi" (peak 1): "peakLo" travels towards the place of
// "peakHi" with the peak. The light goes on at a report with a changed clip count and off at the next
// unchanged one; latching, it stays on until it is clicked.
class LLevelMeter : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LLevelMeter>(out, parent, descriptor);
    }

    LLevelMeter(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    // SetLevel with the stored clip count.
    virtual OVRESULT SetLevelAndPeak(double level, double peak);
    // The light follows the clip count, the value becomes the level, the bar and the marker follow. Level
    // and peak are kept within 0..1, a level or peak that is no number counting as 0. E_FAIL without
    // "activeOverlay" (the light and the value still follow).
    virtual OVRESULT SetLevel(double level, double peak, int32_t clipCount);
    // Latching keeps the light on until it is clicked. The light goes off. E_FAIL without a clip button.
    virtual OVRESULT SetClipLatch(bool latching);
    virtual bool IsClipLit() const;
    virtual int32_t GetClipCount() const { return m_clipCount; }
    virtual void SetClipCount(int32_t clipCount) { m_clipCount = clipCount; }

    // A value set from outside moves the bar and puts the marker at rest.
    OVRESULT OnValueChanged() override;
    // Finds the parts. Answers the base's result.
    OVRESULT Initialize() override;
    // Takes the markers' places, hides the overlay and the markers, and draws the current value.
    OVRESULT LayoutParts() override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

    bool IsVertical() const { return m_vertical; }
    bool IsLatching() const { return m_latching; }
    // Null when the skin has no "peakHi".
    const RCPtr<LControl>& GetPeakMarker() const { return m_peakMarker; }

protected:
    ~LLevelMeter() override = default;

private:
    // A click on a lit, latched light puts it out and sends "NID_CLIPLIGHT_UNLATCHED". 1.
    int OnClipButtonClick(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    void ShowPeak(double peak);

    RCPtr<LNotificationHandler<LLevelMeter>> m_meterHandler;
    int32_t m_clipCount = 0;
    bool m_latching = false;
    PointT<double> m_peakLow;
    PointT<double> m_peakHigh;
    RCPtr<LControl> m_peakMarker;
    RCPtr<LControl> m_activeOverlay;
    RCPtr<LButton> m_clipButton;
    bool m_settingLevel = false;
    bool m_vertical = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LLevelMeter);
