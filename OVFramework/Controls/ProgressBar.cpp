/*
 * Shows a value as an overlay's width, a rounded percentage and a time-remaining text.
 * OnValueChanged does the drawing work and, while estimating, derives the seconds from the average
 * rate since SetEstimating switched it on, then passes them to SetTimeRemaining. The child
 * controls are looked up once in Initialize and tested before use. GetValue is the share done from
 * 0 to 1 throughout, not a number in the range 0..100.
 */
#include "OVFramework/Controls/ProgressBar.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"

#include <climits>
#include <cmath>

namespace OV {

namespace {

// "<count> <unit> ", the unit singular for one.
WString CountWithUnit(int32_t count, const WString& singular, const WString& plural) {
    return WString::Format(u"%d ", count) + (count == 1 ? singular : plural) + WString(u" ");
}

} // namespace

OVRESULT LProgressBar::Initialize() {
    const OVRESULT result = LControl::Initialize();
    m_overlay = DynamicRCPtrCast<LPanel>(FindChildByName(u"activeOverlay"));
    m_timeRemainingLabel = DynamicRCPtrCast<LLabel>(FindChildByName(u"timeRemainingLabel"));
    m_percentLabel = DynamicRCPtrCast<LLabel>(FindChildByName(u"percentCompleteLabel"));
    if (m_timeRemainingLabel)
        m_timeRemainingLabel->SetVisible(false);
    // A word the table lacks stays empty: the numbers still show.
    if (const RCPtr<LStringTable> strings = GetApplicationServices().GetFrameworkStringTable()) {
        strings->GetString(u"HOURS_SINGULAR", m_hourSingular);
        strings->GetString(u"HOURS_PLURAL", m_hourPlural);
        strings->GetString(u"MINUTES_SINGULAR", m_minuteSingular);
        strings->GetString(u"MINUTES_PLURAL", m_minutePlural);
        strings->GetString(u"SECONDS_SINGULAR", m_secondSingular);
        strings->GetString(u"SECONDS_PLURAL", m_secondPlural);
        strings->GetString(u"REMAINING", m_remaining);
    }
    SetValue(0);
    SetValueRange(0, 100, 0);
    return result;
}

OVRESULT LProgressBar::LayoutParts() {
    SetNotFocusable(true);
    // The overlay's width is a fixed number worked out from the bar's own width, so a layout has
    // to work it out again.
    OnValueChanged();
    return S_OK;
}

OVRESULT LProgressBar::OnValueChanged() {
    const double value = GetValue();
    const double percent = value * 100;
    if (m_overlay) {
        // A bar 250 wide at a value of 0.333 gets 83.25, rounded to 83. Below 1 the overlay is
        // hidden rather than given a width of 0.
        const double width = std::round(GetRect().width * percent / 100);
        if (width < 1) {
            m_overlay->SetVisible(false);
        } else {
            m_overlay->SetVisible(true);
            // The present rules are read first so that the position and docking survive; just the
            // size is replaced.
            LLayoutDescriptor::PositionRule position;
            LLayoutDescriptor::SizeRule size;
            bool docked = false;
            if (const RCPtr<LLayoutDescriptor>& layout = m_overlay->GetLayout())
                layout->GetAxisSpecs(0, position, size, docked);
            size.reference = LLayoutDescriptor::kSizeFixed;
            size.absolute = width;
            m_overlay->SetAxisLayoutRules(0, position, size, docked);
        }
    }
    // Halves round away from zero, as everywhere else, where the formatter would round them to even.
    if (m_percentLabel)
        m_percentLabel->SetValueFromText(FormatDouble(std::round(percent), 0));
    if (m_estimating) {
        const double now = GetApplicationServices().GetElapsedSeconds();
        // The stamp starts at the estimate's start and moves forward from there, so this test also
        // keeps both differences in the rate above zero.
        if (value > m_stampValue && now > m_stampTime) {
            // The average since the start: from 0.2 at 10 s to 0.5 at 40 s is 0.01 a second, which
            // leaves 0.5 / 0.01 = 50 seconds.
            const double rate = (value - m_estimateStartValue) / (now - m_estimateStartTime);
            if (now - m_stampTime > 1.0) {
                m_stampTime = now;
                m_stampValue = value;
            }
            // A slow rate gives more seconds than an int holds.
            const double seconds = std::round((1 - value) / rate);
            SetTimeRemaining(seconds >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds));
        }
        if (value >= 1.0)
            m_estimating = false;
    }
    return S_OK;
}

// 3725 gives 1 hour, 2 minutes, 5 seconds. 3605 gives 1 hour, 0 minutes, 5 seconds: zero minutes
// are written when hours stand before them, and left out otherwise.
void LProgressBar::SetTimeRemaining(int32_t seconds) {
    if (seconds < 0 || !m_timeRemainingLabel)
        return;
    m_timeRemainingLabel->SetVisible(true);
    // No hours and no minutes leave "0 Seconds Remaining".
    const int32_t hours = seconds / 3600;
    const int32_t minutes = seconds % 3600 / 60;
    WString text;
    if (hours >= 1) {
        text += CountWithUnit(hours, m_hourSingular, m_hourPlural);
        if (minutes == 0)
            text += CountWithUnit(0, m_minuteSingular, m_minutePlural);
    }
    if (minutes >= 1)
        text += CountWithUnit(minutes, m_minuteSingular, m_minutePlural);
    text += CountWithUnit(seconds % 60, m_secondSingular, m_secondPlural) + m_remaining;
    m_timeRemainingLabel->SetValueFromText(text);
}

// Switching on what is already on does not restart the estimate. Switching off leaves the label as
// it last stood.
void LProgressBar::SetEstimating(bool estimating) {
    if (estimating == m_estimating)
        return;
    m_estimating = estimating;
    if (estimating) {
        m_estimateStartTime = m_stampTime = GetApplicationServices().GetElapsedSeconds();
        m_estimateStartValue = m_stampValue = GetValue();
    }
}

} // namespace OV
