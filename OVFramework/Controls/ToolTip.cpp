#include "OVFramework/Controls/ToolTip.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/RootWindow.h"

#include <optional>

namespace OV {
namespace {

constexpr uint32_t kShowDelay = 500;
constexpr uint32_t kVisibleTime = 5000;
constexpr uint32_t kChainTime = 50;
constexpr double kPointerGap = 20;
constexpr double kWindowMargin = 8;

// When a visible tool tip of any owner last went; none before the first. A start value of 0 would count as a
// hide at the clock's start and show the first tip at once.
std::optional<uint32_t> g_lastHideTime;

uint32_t Now() {
    return GetApplicationServices().GetTickCount();
}

} // namespace

OVRESULT LToolTip::ApplyCreateParams() {
    SetNotFocusable(true);
    return S_OK;
}

OVRESULT LToolTip::LayoutParts() {
    SetVisible(false);
    return S_OK;
}

void LToolTip::Show() {
    const RCPtr<LControl> self(this);
    if (const RCPtr<LRootWindow> window = GetRootWindowRef(); window && GetLayout()) {
        LLayoutDescriptor::SizeLimitRule minimum;
        LLayoutDescriptor::SizeLimitRule maximum;
        GetLayout()->GetSizeLimitSpecs(0, minimum, maximum);
        // A longer text wraps at this width, the skin's tool tip growing with its text.
        SetSizeLimitRules(0, minimum, {false, WString(), 0, window->GetSize().x - kWindowMargin});
    }
    const uint32_t now = Now();
    const bool wasHidden = m_showState == kHidden;
    m_timeStamp = now;
    // Millisecond differences are unsigned, so that they hold across the clock's wrap.
    if (g_lastHideTime && now - *g_lastHideTime < kChainTime)
        BecomeVisible(now);
    else
        m_showState = kWaiting;
    // Shown again while it runs, the tool tip keeps its one share of the idle passes.
    if (wasHidden)
        BeginIdleProcessing();
}

void LToolTip::BecomeVisible(uint32_t now) {
    m_showState = kShown;
    m_timeStamp = now;
    PlaceAtPointer();
    SetVisible(true);
}

OVRESULT LToolTip::OnIdle() {
    const uint32_t now = Now();
    if (m_showState == kWaiting && now - m_timeStamp > kShowDelay)
        BecomeVisible(now);
    else if (m_showState == kShown && now - m_timeStamp > kVisibleTime)
        Hide();
    return S_OK;
}

void LToolTip::Hide() {
    const RCPtr<LControl> self(this);
    if (m_showState != kHidden) {
        m_showState = kHidden;
        EndIdleProcessing();
    }
    // One still waiting was never seen, so it does not let the next one show at once.
    if (IsShowing(false))
        g_lastHideTime = Now();
    if (const RCPtr<LControl> parent = GetParent())
        parent->CloseChildDeferred(self);
}

void LToolTip::PlaceAtPointer() {
    const RCPtr<LRootWindow> window = GetRootWindowRef();
    const RCPtr<LControl> parent = GetParent();
    if (!window || !parent || !GetLayout())
        return;
    const PointT<int32_t> pointer = window->GetCursorPosition();
    const RectT<double> place = window->KeepInsideClientArea(
        {static_cast<double>(pointer.x), pointer.y + kPointerGap, GetRect().width, GetRect().height});
    const PointT<double> origin = parent->GetPositionInRoot();
    const PointT<double>& scroll = parent->GetScrollOffset();
    for (int32_t axis = 0; axis < 2; ++axis) {
        const double position = axis == 0 ? place.x : place.y;
        LLayoutDescriptor::PositionRule rule;
        LLayoutDescriptor::SizeRule sizeRule;
        bool docked = false;
        GetLayout()->GetAxisSpecs(axis, rule, sizeRule, docked);
        rule.reference = LLayoutDescriptor::kPositionFrame0;
        rule.referenceName = WString();
        rule.relative = 0;
        // The rule counts from the parent's corner before its scrolling, which an undocked axis undoes, so
        // that the tool tip stays at the pointer.
        const double scrolled = docked ? 0 : axis == 0 ? scroll.x : scroll.y;
        rule.absolute = position - (axis == 0 ? origin.x : origin.y) + scrolled;
        SetAxisLayoutRules(axis, rule, sizeRule, docked);
    }
}

} // namespace OV
