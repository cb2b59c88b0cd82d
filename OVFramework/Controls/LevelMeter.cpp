/*
 * Turns reported levels, peaks and clip counts into the value, one overlay's length, a marker's
 * position and a button's state. Initialize finds the parts, and LayoutParts then records where
 * the markers rest and draws the current value. Reports and outside value changes both end in
 * SetLevel, which does the light first, then the value, the bar and, through ShowPeak, the marker.
 * The stored clip count, the latching flag and the m_settingLevel guard carry state from one call
 * to the next.
 */
#include "OVFramework/Controls/LevelMeter.h"

#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Utilities/Graphics/Rounding.h"

#include <algorithm>
#include <cmath>

namespace OV {

namespace {

// A level of silence may come as minus infinity or as no number at all.
double Normalized(double value) {
    // The test for no number must come first: std::clamp's comparisons are all false for it and
    // would hand it back unchanged. Minus infinity needs no test, since it clamps to 0.
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

OVRESULT LLevelMeter::Initialize() {
    const OVRESULT result = LControl::Initialize();
    m_meterHandler = LNotificationHandler<LLevelMeter>::Create(this);
    m_peakMarker = FindChildByName(u"peakLo");
    m_activeOverlay = FindChildByName(u"activeOverlay");
    m_clipButton = DynamicRCPtrCast<LButton>(FindChildByName(u"clipButton"));
    for (const RCPtr<LControl>& part : {m_peakMarker, m_activeOverlay}) {
        if (part)
            part->SetUseParentToolTip(true);
    }
    return result;
}

OVRESULT LLevelMeter::LayoutParts() {
    m_vertical = GetRect().height > GetRect().width;
    if (m_peakMarker) {
        m_peakMarker->SetVisible(false);
        m_peakMarker->SetNotFocusable(true);
        m_peakLow = {m_peakMarker->GetRect().x, m_peakMarker->GetRect().y};
        // Both markers are needed to know the way the peak travels. Without the upper one the
        // pointer is dropped, and ShowPeak then returns at once.
        if (const RCPtr<LControl> high = FindChildByName(u"peakHi")) {
            high->SetVisible(false);
            high->SetNotFocusable(true);
            m_peakHigh = {high->GetRect().x, high->GetRect().y};
        } else {
            m_peakMarker = nullptr;
        }
    }
    if (m_activeOverlay) {
        m_activeOverlay->SetVisible(false);
        m_activeOverlay->SetNotFocusable(true);
    }
    if (m_clipButton)
        m_clipButton->SetNotFocusable(true);
    SetNotFocusable(true);
    OnValueChanged();
    return S_OK;
}

OVRESULT LLevelMeter::OnValueChanged() {
    // SetLevel sets this flag around its own SetValue. Without it the change would come back here
    // and start a second SetLevel with a peak of 0.
    if (m_settingLevel)
        return S_OK;
    // Passing the stored count means "no new clip", so a light that is not latching goes off here
    // too.
    return SetLevel(GetValue(), 0, m_clipCount);
}

OVRESULT LLevelMeter::SetLevelAndPeak(double level, double peak) {
    return SetLevel(level, peak, m_clipCount);
}

OVRESULT LLevelMeter::SetLevel(double level, double peak, int32_t clipCount) {
    // Holds the meter while the button and the value are set, as whoever hears of those changes
    // may let go of the last other reference.
    const RCPtr<LLevelMeter> self(this);
    level = Normalized(level);
    if (m_clipButton) {
        if (clipCount != m_clipCount)
            m_clipButton->SetValue(1.0);
        else if (!m_latching)
            m_clipButton->SetValue(0.0);
    }
    m_clipCount = clipCount;

    m_settingLevel = true;
    SetValue(level);
    m_settingLevel = false;

    const RCPtr<LControl> overlay = m_activeOverlay;
    if (!overlay || !overlay->GetLayout())
        return E_FAIL;
    // The overlay covers what the level leaves dark: the top of a tall meter, the right of a wide one.
    const int32_t axis = m_vertical ? 1 : 0;
    // With a level of 0.75, a meter 200 high gets a cover of 200 * 0.25 = 50, and one 200 wide
    // gets a bar of 150. A length of 0, at full level when tall and at silence when wide, hides
    // the overlay instead.
    const double length =
        RoundHalfAwayFromZero(m_vertical ? GetRect().height * (1 - level) : GetRect().width * level);
    if (length > 0) {
        overlay->SetVisible(true);
        LLayoutDescriptor::PositionRule position;
        LLayoutDescriptor::SizeRule size;
        bool docked = false;
        overlay->GetLayout()->GetAxisSpecs(axis, position, size, docked);
        size.reference = LLayoutDescriptor::kSizeFixed;
        size.referenceName = WString();
        size.absolute = length;
        overlay->SetAxisLayoutRules(axis, position, size, docked);
    } else {
        overlay->SetVisible(false);
    }
    ShowPeak(Normalized(peak));
    return S_OK;
}

void LLevelMeter::ShowPeak(double peak) {
    const RCPtr<LControl> marker = m_peakMarker;
    if (!marker || !marker->GetLayout())
        return;
    const int32_t axis = m_vertical ? 1 : 0;
    // With the low marker at y 180 and the high one at y 20, a peak of 0.5 gives -160 * 0.5 = -80,
    // so upward travel is negative. Only an offset that rounds to 0 hides the marker.
    const double offset =
        RoundHalfAwayFromZero((m_peakHigh.GetCoordinate(axis) - m_peakLow.GetCoordinate(axis)) * peak);
    if (offset == 0) {
        marker->SetVisible(false);
        return;
    }
    LLayoutDescriptor::PositionRule position;
    LLayoutDescriptor::SizeRule size;
    bool docked = false;
    marker->GetLayout()->GetAxisSpecs(axis, position, size, docked);
    // The offset counts from the marker's place at rest, which its skin rule gives.
    double rest = 0;
    // The marker's current rule already holds the offset of the previous report, so adding to that
    // would let it drift. The descriptor's rule is read instead, and 0 stands in when there is
    // none.
    if (const RCPtr<LControlDescriptor>& descriptor = marker->GetDescriptor();
        descriptor && descriptor->GetLayout()) {
        LLayoutDescriptor::PositionRule skinPosition;
        LLayoutDescriptor::SizeRule skinSize;
        bool skinDocked = false;
        descriptor->GetLayout()->GetAxisSpecs(axis, skinPosition, skinSize, skinDocked);
        rest = skinPosition.absolute;
    }
    position.absolute = rest + offset;
    marker->SetVisible(true);
    marker->SetAxisLayoutRules(axis, position, size, docked);
}

OVRESULT LLevelMeter::SetClipLatch(bool latching) {
    const RCPtr<LButton> clipButton = m_clipButton;
    if (!clipButton)
        return E_FAIL;
    // The light goes out before the modes are compared, so a call with the mode already set still
    // clears it. The handler is touched only on a real change, which keeps it from being
    // registered twice.
    clipButton->SetValue(0.0);
    if (latching == m_latching)
        return S_OK;
    m_latching = latching;
    if (latching)
        m_meterHandler->RegisterHandler(&LLevelMeter::OnClipButtonClick, clipButton, NID_LEFT_CLICK);
    else
        Unsubscribe(clipButton, NID_LEFT_CLICK);
    return S_OK;
}

bool LLevelMeter::IsClipLit() const {
    return m_clipButton && m_clipButton->GetValue() >= 0.5;
}

int LLevelMeter::OnClipButtonClick(RCPtr<LNotificationDistributor> /*sender*/,
                                   RCPtr<LNotification> /*notification*/) {
    if (!m_latching || !IsClipLit())
        return 1;
    const RCPtr<LLevelMeter> self(this);
    m_clipButton->SetValue(0.0);
    SendNotification(NID_CLIPLIGHT_UNLATCHED);
    return 1;
}

void LLevelMeter::Receive(const RCPtr<LNotificationDistributor>& sender,
                          const RCPtr<LNotification>& notification) {
    // The meter's own handler is asked first, and the base gets only what that handler did not
    // take.
    if (!OfferToClassHandler(*this, m_meterHandler, sender, notification))
        LControl::Receive(sender, notification);
}

int32_t LLevelMeter::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_meterHandler, sender, id);
    return LControl::Unsubscribe(sender, id);
}

} // namespace OV
