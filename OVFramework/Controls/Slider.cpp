/*
 * Moves a thumb along the straight line between two hidden markers and ties its place to a value
 * from 0 to 1. A new value goes through UpdateThumb to a place; a pointer goes the other way,
 * through ProjectToTrack and FractionAt to a value. While m_dragging is set the pointer leads:
 * values from elsewhere wait in m_deferredValue and UpdateThumb does nothing. A press on the track
 * steps towards the pointer and repeats from OnIdle, while keys and wheels are left to ValueStep.
 */
#include "OVFramework/Controls/Slider.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Utilities/Graphics/Rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace OV {

namespace {

// Either bit counts as focus inside, so moving the focus between the slider and its thumb is no
// change.
constexpr int32_t kFocusInside = LControl::kHasFocus | LControl::kContainsFocus;

double Distance(const PointT<double>& from, const PointT<double>& to) {
    return std::hypot(to.x - from.x, to.y - from.y);
}

int32_t RoundToInt(double value) {
    return static_cast<int32_t>(RoundHalfAwayFromZero(value));
}

} // namespace

OVRESULT LSlider::Initialize() {
    if (Failed(LPanel::Initialize()))
        return E_FAIL;
    // AdoptThumb gives up without this handler, so it has to exist before the call below.
    m_sliderHandler = LNotificationHandler<LSlider>::Create(this);
    m_thumbEnd = FindChildByName(u"thumbEnd");
    m_thumbStart = FindChildByName(u"thumbStart");
    // The thumb is built after the start marker, as a child of the slider. If the factory or the
    // descriptor is missing the slider still initializes, only without a thumb.
    if (m_thumbStart) {
        const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory();
        const RCPtr<LControlDescriptor> descriptor = MakeThumbDescriptor();
        RCPtr<LControl> thumb;
        if (factory && descriptor)
            factory->CreateControl(thumb, descriptor, RCPtr<LControl>(this));
        if (thumb)
            thumb->SetVisible(true);
    }
    AdoptThumb();
    UpdateThumb();
    SetValueRange(0, 127, 0);
    SetMode(0);
    return S_OK;
}

// Answers null when the start marker, its layout or the factory is missing; callers have to test
// for that.
RCPtr<LControlDescriptor> LSlider::MakeThumbDescriptor() const {
    const RCPtr<LControl> start = FindChildByName(u"thumbStart");
    const RCPtr<LControlDescriptor> source = start ? start->GetDescriptor() : RCPtr<LControlDescriptor>();
    const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory();
    if (!source || !source->GetLayout() || !factory)
        return RCPtr<LControlDescriptor>();
    // Works on a copy, because changing the marker's own layout would change the marker too.
    const RCPtr<LLayoutDescriptor> layout = source->GetLayout()->Copy();
    layout->xDocked = layout->yDocked = false;
    layout->tabStop = 0;
    layout->visible = true;
    // With anchor and relative at 0 the absolute part alone gives the place, which is what
    // MoveThumb relies on.
    for (LLayoutDescriptor::PositionRule* rule : {&layout->xPosition, &layout->yPosition})
        rule->anchor = rule->relative = 0;
    RCPtr<LControlDescriptor> descriptor;
    factory->CloneControlDescriptor(descriptor, source, layout, u"thumb");
    return descriptor;
}

// Called again at each client rectangle check, so a thumb that appears later is still found. Once
// one is held it returns at once, which keeps the handlers from being registered twice.
void LSlider::AdoptThumb() {
    if (m_thumb || !m_sliderHandler)
        return;
    m_thumb = FindChildByName(u"thumb");
    if (!m_thumb)
        return;
    m_sliderHandler->RegisterHandler(&LSlider::OnThumbMouseMove, m_thumb, NID_MOUSE_MOVE);
    m_sliderHandler->RegisterHandler(&LSlider::OnThumbLeftClick, m_thumb, NID_LEFT_CLICK);
    m_sliderHandler->RegisterHandler(&LSlider::OnThumbLeftDragCondition, m_thumb,
                                     NID_LEFT_DRAG_CONDITION_CHANGE);
    // The thumb may be any control; only a button has this look to keep.
    if (LButton* button = dynamic_cast<LButton*>(m_thumb.Get()))
        button->SetKeepPressedLook(true);
}

// A child without a descriptor is accepted only under the name "thumb", and gets one derived from
// the start marker. Any other such child is refused with E_FAIL.
OVRESULT LSlider::AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor) {
    if (descriptor)
        return LPanel::AttachChild(child, descriptor);
    if (!child || child->GetName() != u"thumb")
        return E_FAIL;
    const RCPtr<LControlDescriptor> thumbDescriptor = MakeThumbDescriptor();
    if (!thumbDescriptor)
        return E_FAIL;
    const OVRESULT result = LPanel::AttachChild(child, thumbDescriptor);
    child->SetVisible(true);
    return result;
}

OVRESULT LSlider::LayoutParts() {
    // Looked up again at each layout, so that the pointers match the parts present now. The
    // markers only lend their places and are hidden.
    m_thumbEnd = FindChildByName(u"thumbEnd");
    m_thumbStart = FindChildByName(u"thumbStart");
    for (const RCPtr<LControl>& marker : {m_thumbEnd, m_thumbStart}) {
        if (marker)
            marker->SetVisible(false);
    }
    return CheckClientRectChanged();
}

OVRESULT LSlider::CheckClientRectChanged() {
    const OVRESULT result = LPanel::CheckClientRectChanged();
    // Follows the base, so the thumb is placed from the markers as they stand after the check.
    AdoptThumb();
    UpdateThumb();
    return result;
}

// The marker's top left corner, which matches the thumb's own corner. The pointer is not tested,
// so callers ask HasTrack first; End needs the same.
PointT<double> LSlider::Start() const {
    return {m_thumbStart->GetRect().x, m_thumbStart->GetRect().y};
}

PointT<double> LSlider::End() const {
    return {m_thumbEnd->GetRect().x, m_thumbEnd->GetRect().y};
}

// Whole pixels, so that a place can be compared with a computed one without differences in the
// fraction.
PointT<int32_t> LSlider::ThumbPosition() const {
    return PointT<double>{m_thumb->GetRect().x, m_thumb->GetRect().y}.GetRounded();
}

// A start of 10, an end of 110 and a value of 0.25 give 35. The difference is signed, so an end
// marker to the left or above works as well. An unchanged place causes no new layout.
void LSlider::UpdateThumb() {
    if (m_dragging || !HasTrack())
        return;
    const PointT<int32_t> start = Start().GetRounded();
    const PointT<int32_t> end = End().GetRounded();
    const double t = GetValue();
    const PointT<int32_t> position{start.x + RoundToInt((end.x - start.x) * t),
                                   start.y + RoundToInt((end.y - start.y) * t)};
    if (position != ThumbPosition())
        MoveThumb(position);
}

// Changes only the absolute parts and passes sizes and docking on as they are. The thumb must
// exist.
void LSlider::MoveThumb(const PointT<int32_t>& position) {
    const RCPtr<LLayoutDescriptor>& layout = m_thumb->GetLayout();
    if (!layout)
        return;
    LLayoutDescriptor::PositionRule xPosition = layout->xPosition;
    LLayoutDescriptor::PositionRule yPosition = layout->yPosition;
    xPosition.absolute = position.x;
    yPosition.absolute = position.y;
    m_thumb->SetLayoutRules(xPosition, layout->xSize, yPosition, layout->ySize, layout->xDocked,
                            layout->yDocked);
}

// Finds the point of the track nearest to the pointer. The grab offset is taken off first, so the
// point of the thumb that was grabbed stays under the pointer.
PointT<int32_t> LSlider::ProjectToTrack(const PointT<int32_t>& point, const PointT<int32_t>& grab) const {
    if (!HasTrack())
        return m_thumb ? ThumbPosition() : point;
    const PointT<double> start = Start();
    const PointT<double> end = End();
    const PointT<int32_t> thumb = ThumbPosition();
    const int32_t a = point.x - grab.x;
    const int32_t b = point.y - grab.y;
    double x = a;
    double y = b;
    // On an upright track only y follows the pointer; the limit at the end then sets x to the
    // markers' common x. A level track works the same way with the axes exchanged.
    if (start.x == end.x) {
        x = thumb.x;
    } else if (start.y == end.y) {
        y = thumb.y;
    } else {
        const float sx = static_cast<float>(start.x);
        const float sy = static_cast<float>(start.y);
        // The slope g and the intercept h of the track. The branches above have dealt with equal x
        // and equal y, which would make g or -1 / g useless.
        const float g = (static_cast<float>(end.y) - sy) / (static_cast<float>(end.x) - sx);
        const float h = sy - sx * g;
        // Where the track meets the line through the point at a right angle to it, whose slope is
        // -1 / g. For a track from (0,0) to (100,100) and the point (80,40) this is (40 + 80) / 2
        // = 60, so the thumb goes to (60,60).
        const float foot =
            (static_cast<float>(b) - static_cast<float>(a) * (-1.0f / g) - h) / (g - (-1.0f / g));
        x = RoundHalfAwayFromZero(foot);
        // Uses the rounded x, so that the pair stays on the track.
        y = RoundHalfAwayFromZero(static_cast<float>(x) * g + h);
        // Markers a hair apart in x lose their difference in single precision: the thumb stays.
        if (!std::isfinite(x) || !std::isfinite(y))
            return thumb;
    }
    // Keeps the thumb between the markers; min and max are needed because the end marker may lie
    // before the start marker.
    x = std::clamp(x, std::min(start.x, end.x), std::max(start.x, end.x));
    y = std::clamp(y, std::min(start.y, end.y), std::max(start.y, end.y));
    return PointT<double>{x, y}.GetRounded();
}

// The share of the track between the start and the position: 60 on a track from 10 to 110 gives
// 0.5. Distances have no sign, so the position must already be limited to the track.
bool LSlider::FractionAt(const PointT<int32_t>& position, double& fraction) const {
    const double length = Distance(Start(), End());
    // Written as a negation so that a length that is not a number is refused along with 0.
    if (!(length > 0))
        return false;
    fraction = Distance(Start(), {double(position.x), double(position.y)}) / length;
    return std::isfinite(fraction);
}

// From the slider's own coordinates to those of its children: 50 with a client area at 5 and a
// scroll offset of 20 becomes 65.
PointT<int32_t> LSlider::ToContent(const PointT<int32_t>& point) const {
    const RectT<double> client = GetClientRect(-1);
    return PointT<double>{point.x - client.x + GetScrollOffset().x, point.y - client.y + GetScrollOffset().y}
        .GetRounded();
}

// Moves the value by at most one step and never past the pointer. From 0.5 with a step of 0.1, a
// pointer at 0.9 gives 0.6 and one at 0.55 gives 0.55.
void LSlider::StepTowards(const PointT<int32_t>& point) {
    if (!HasTrack())
        return;
    const RectT<double>& thumb = m_thumb->GetRect();
    // Takes off half the thumb's size, since places are corners but the thumb's centre should
    // reach the pointer.
    const PointT<int32_t> centred =
        PointT<double>{point.x - thumb.width / 2, point.y - thumb.height / 2}.GetRounded();
    const PointT<int32_t> projected = ProjectToTrack(centred, {0, 0});
    double fraction = 0;
    double current = 0;
    if (!FractionAt(projected, fraction) || !FractionAt(ThumbPosition(), current))
        return;
    const double value = GetValue();
    double next = fraction;
    // The direction comes from the thumb's actual place. A full step is taken only if the pointer
    // lies at or beyond its end, which also keeps the result within the track.
    if (fraction < current) {
        const double target = value - m_step;
        if (fraction <= target)
            next = target;
    } else {
        const double target = value + m_step;
        if (fraction >= target)
            next = target;
    }
    SetValue(next);
}

double LSlider::SetValue(double value) {
    // Only the last value set during a drag is kept; the release applies it in
    // OnThumbLeftDragCondition. The caller gets the current value back.
    if (m_dragging) {
        m_deferredValue = value;
        return GetValue();
    }
    LPanel::SetValue(value);
    UpdateThumb();
    return GetValue();
}

// The first step comes with the click itself; the repeats follow from OnIdle while the press
// lasts.
OVRESULT LSlider::OnBeforeLeftClick(const RCPtr<LMouseButtonParam>& param) {
    if (param)
        StepTowards(ToContent({param->x, param->y}));
    return LPanel::OnBeforeLeftClick(param);
}

OVRESULT LSlider::OnIdle() {
    // Leaving the slider only pauses the repeat: m_trackRepeat stays set, so stepping goes on when
    // the pointer returns with the button still held.
    if (!m_trackRepeat || !(ComputeConditions() & kHover) || !IsEnabled(true))
        return LPanel::OnIdle();
    if (m_repeat.Due(GetApplicationServices().GetElapsedSeconds())) {
        if (const RCPtr<LRootWindow> window = GetRootWindowRef()) {
            // The cursor is read at each repeat, so the steps follow a moving pointer. Taking off
            // the slider's origin gives the coordinates a click would have.
            const PointT<int32_t> cursor = window->GetCursorPosition();
            const PointT<int32_t> origin = GetPositionInRoot().GetRounded();
            StepTowards(ToContent({cursor.x - origin.x, cursor.y - origin.y}));
        }
    }
    return LPanel::OnIdle();
}

void LSlider::StopTrackRepeat() {
    // The flag pairs the calls: one EndIdleProcessing for each BeginIdleProcessing, however often
    // this is called.
    if (!m_trackRepeat)
        return;
    m_trackRepeat = false;
    EndIdleProcessing();
}

OVRESULT LSlider::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    if (!conditions)
        return LPanel::OnConditionsChanged(conditions);
    const int32_t now = conditions->newConditions;
    if (conditions->Changed() & kLeftDrag) {
        // A disabled slider does not start repeating, but the end of the press is handled whether
        // it is enabled or not.
        if ((now & kLeftDrag) && !m_trackRepeat && IsEnabled(true)) {
            m_trackRepeat = true;
            BeginIdleProcessing();
            m_repeat.Start(GetApplicationServices().GetElapsedSeconds());
        } else if (!(now & kLeftDrag)) {
            StopTrackRepeat();
        }
    }
    // The focus on the slider itself or on its thumb.
    const bool focusInside = (now & kFocusInside) != 0;
    if (focusInside != ((conditions->oldConditions & kFocusInside) != 0)) {
        if (!focusInside)
            m_valueStep.FocusLost(*this);
        // Look 1 is for focus inside, 0 for enabled without focus and 2 for disabled.
        SelectLook(focusInside ? 1 : (now & kEnabled) ? 0 : 2);
    } else if (conditions->Changed() & kEnabled) {
        SelectLook(!(now & kEnabled) ? 2 : focusInside ? 1 : 0);
    }
    return LPanel::OnConditionsChanged(conditions);
}

int32_t LSlider::OnMouseWheelVertical(const RCPtr<LMouseWheelParam>& param) {
    return ValueStep::Wheel(*this, param);
}

int32_t LSlider::OnMouseWheelHorizontal(const RCPtr<LMouseWheelParam>& param) {
    return ValueStep::Wheel(*this, param);
}

OVRESULT LSlider::HandleHotKey(const RCPtr<LKeyParam>& key) {
    // An answer of 0 means the key was used, and the base is then not asked.
    if (m_valueStep.Key(*this, key) == 0)
        return S_OK;
    return LPanel::HandleHotKey(key);
}

int32_t LSlider::OnKey(const RCPtr<LKeyParam>& key) {
    return m_valueStep.Key(*this, key);
}

int LSlider::OnThumbLeftDragCondition(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    const auto* param = dynamic_cast<const LConditionsParam*>(notification->GetData().Get());
    if (!param || !m_thumb)
        return 1;
    // Remembers a press that may end as a click. At the release it stays set only if the pointer
    // is still over the thumb and no drag is on; OnThumbLeftClick uses it up.
    if (param->WentOn() & kLeftPressed)
        m_thumbPressed = true;
    else if (param->WentOff() & kLeftPressed)
        m_thumbPressed = (param->newConditions & (kPointerOver | kLeftDrag)) == kPointerOver;
    if (!(param->Changed() & kLeftDrag))
        return 1;
    // Holds the slider while the value and capture notifications below run.
    const RCPtr<LControl> self(this);
    if (param->newConditions & kLeftDrag) {
        m_dragging = true;
        // A press at x 48 on a thumb at 40 gives 8, which ProjectToTrack takes off again at each
        // move.
        m_grabOffset =
            PointT<double>{param->pressX - m_thumb->GetRect().x, param->pressY - m_thumb->GetRect().y}
                .GetRounded();
        // -1 stands for no value waiting, as only 0..1 is applied at the release.
        m_deferredValue = -1.0;
        ValueStep::SendCapture(*this, true);
    } else if (m_dragging) {
        // Has to be cleared before UpdateThumb, which does nothing during a drag. The thumb then
        // moves to the place of the final value.
        m_dragging = false;
        if (m_deferredValue >= 0 && m_deferredValue <= 1)
            LPanel::SetValue(m_deferredValue);
        UpdateThumb();
        m_deferredValue = -1.0;
        ValueStep::SendCapture(*this, false);
    }
    return 1;
}

int LSlider::OnThumbLeftClick(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    const auto* param = dynamic_cast<const LMouseButtonParam*>(notification->GetData().Get());
    // The exchange clears the mark even when the click is not used, so one press serves for one
    // click at most.
    if (!std::exchange(m_thumbPressed, false) || !param || !m_thumb)
        return 1;
    const RCPtr<LControl> self(this);
    const RectT<double>& thumb = m_thumb->GetRect();
    // The click is given relative to the thumb, so its place is added. For a thumb at 40 and a
    // click at 15 the target is 55, and the thumb steps towards it as for a press on the track.
    StepTowards(PointT<double>{thumb.x + param->x, thumb.y + param->y}.GetRounded());
    return 1;
}

int LSlider::OnThumbMouseMove(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    const auto* param = dynamic_cast<const LPointParam*>(notification->GetData().Get());
    if (!m_dragging || !param || !HasTrack())
        return 1;
    const PointT<int32_t> thumb = ThumbPosition();
    // The move is relative to the thumb as well: a thumb at 40 grabbed at 8 with the pointer at 11
    // goes to 40 + 11 - 8 = 43.
    const PointT<int32_t> position = ProjectToTrack({thumb.x + param->x, thumb.y + param->y}, m_grabOffset);
    if (position == thumb)
        return 1;
    const RCPtr<LControl> self(this);
    // Moved directly, since UpdateThumb is idle during a drag. The base's SetValue is called for
    // the same reason: the slider's own would only put the value aside.
    MoveThumb(position);
    double fraction = 0;
    if (FractionAt(position, fraction))
        LPanel::SetValue(fraction);
    return 1;
}

void LSlider::Receive(const RCPtr<LNotificationDistributor>& sender,
                      const RCPtr<LNotification>& notification) {
    // The thumb's notifications reach the methods above through this handler; what it does not
    // take goes to the panel.
    if (!OfferToClassHandler(*this, m_sliderHandler, sender, notification))
        LPanel::Receive(sender, notification);
}

int32_t LSlider::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    // Forgets the entry in the slider's handler before the panel ends the subscription.
    ForgetClassHandlerEntry(m_sliderHandler, sender, id);
    return LPanel::Unsubscribe(sender, id);
}

} // namespace OV
