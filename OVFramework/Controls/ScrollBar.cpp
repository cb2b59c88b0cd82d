/*
 * Keeps a thumb's place on a track and the control's value in step, from whichever side the change
 * comes. Steps by button, track press or key go through SetValue and ApplyValue, which clamp the
 * value and move the thumb; a drag goes the other way, from the thumb's place to the value. While
 * a drag lasts, values set from elsewhere wait in m_pendingValue. Geometry flows from
 * UpdateTrackGeometry to the thumb's size and then its position, since each step uses the result
 * of the one before. A press on the track repeats through idle passes until the capture ends.
 */
#include "OVFramework/Controls/ScrollBar.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Utilities/Graphics/RectRegion.h"
#include "Platform/Window/VirtualKeys.h"

#include <algorithm>
#include <cmath>

namespace OV {

namespace {

// The keys the bar answers: key word, mask bit, the orientation they need (0 either, 1 vertical, 2
// horizontal) and what they do (-2 and 2 a page, -1 and 1 a line, 3 to the start, 4 to the end).
struct KeyAction {
    uint32_t keyWord;
    uint32_t maskBit;
    int32_t orientation;
    int32_t action;
};
constexpr KeyAction kKeyActions[] = {
    {KeyCode::Pressed(Platform::Window::VK_UP), LScrollbar::kKeyUp, 1, -1},
    {KeyCode::Pressed(Platform::Window::VK_DOWN), LScrollbar::kKeyDown, 1, 1},
    {KeyCode::Pressed(Platform::Window::VK_LEFT), LScrollbar::kKeyLeft, 2, -1},
    {KeyCode::Pressed(Platform::Window::VK_RIGHT), LScrollbar::kKeyRight, 2, 1},
    {KeyCode::Pressed(Platform::Window::VK_PRIOR), LScrollbar::kKeyPageUp, 1, -2},
    {KeyCode::Pressed(Platform::Window::VK_NEXT), LScrollbar::kKeyPageDown, 1, 2},
    {KeyCode::Pressed(Platform::Window::VK_HOME), LScrollbar::kKeyHome, 0, 3},
    {KeyCode::Pressed(Platform::Window::VK_END), LScrollbar::kKeyEnd, 0, 4},
};

} // namespace

LScrollbar::LScrollbar(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {
    // The base's range is set directly, as there is no thumb yet to follow the value.
    LControl::SetValueRange(0, 100, 0);
}

OVRESULT LScrollbar::Initialize() {
    if (Failed(LControl::Initialize()))
        return E_FAIL;
    // Must exist before SetKeyMask below, which registers for keys only when there is a handler.
    m_barHandler = LNotificationHandler<LScrollbar>::Create(this);
    m_channel = FindChildByName(u"channel");
    if (m_channel) {
        m_barHandler->RegisterHandler(&LScrollbar::OnChannelLeftDragCondition, m_channel,
                                      NID_LEFT_DRAG_CONDITION_CHANGE);
        m_barHandler->RegisterHandler(&LScrollbar::OnChannelHoverCondition, m_channel,
                                      NID_HOVER_CONDITION_CHANGE);
        // The thumb is a child of the channel, so its rectangle is measured there and not in the
        // bar.
        m_thumb = DynamicRCPtrCast<LButton>(m_channel->FindChildByName(u"thumb"));
    }
    if (m_thumb) {
        m_barHandler->RegisterHandler(&LScrollbar::OnThumbMouseMove, m_thumb, NID_MOUSE_MOVE);
        m_barHandler->RegisterHandler(&LScrollbar::OnThumbLeftDragCondition, m_thumb,
                                      NID_LEFT_DRAG_CONDITION_CHANGE);
        m_thumb->SetKeepPressedLook(true);
    }
    const RCPtr<LButton> dec = DynamicRCPtrCast<LButton>(FindChildByName(u"dec"));
    const RCPtr<LButton> inc = DynamicRCPtrCast<LButton>(FindChildByName(u"inc"));
    for (const RCPtr<LButton>& button : {dec, inc}) {
        if (!button)
            continue;
        m_barHandler->RegisterHandler(&LScrollbar::OnStepButtonAutoRepeat, button, NID_BUTTON_AUTOREPEAT);
        button->SetAutoRepeat(true);
    }
    if (dec && inc) {
        const RectT<double>& from = dec->GetRect();
        const RectT<double>& to = inc->GetRect();
        // The bar runs the way its buttons are apart: dec at (0, 0) and inc at (0, 180) make it
        // vertical, and so does a tie. If either button is absent, m_vertical stays as it was.
        m_vertical = !(to.x - from.x > to.y - from.y);
    }
    // Comes after the orientation is known, because the track is measured along that axis.
    CheckClientRectChanged();
    SetKeyMask(0xFF);
    return S_OK;
}

OVRESULT LScrollbar::LayoutParts() {
    SetNotFocusable(true);
    for (const char16_t* name : {u"dec", u"inc", u"channel"}) {
        if (const RCPtr<LControl> part = FindChildByName(name))
            part->SetNotFocusable(true);
    }
    if (m_thumb) {
        m_thumb->SetNotFocusable(true);
        // The thumb gets no shorter than it is across: 16 wide on a vertical bar means at least 16
        // long. Set before UpdateTrackGeometry, which already sizes the thumb by it.
        m_minimumThumbLength = m_vertical ? m_thumb->GetRect().width : m_thumb->GetRect().height;
    }
    UpdateTrackGeometry();
    return S_OK;
}

// The handlers are registered once, at the first mask that is not zero, and stay registered. A
// later zero mask silences the bar because no key's bit matches any more.
OVRESULT LScrollbar::SetKeyMask(uint32_t mask) {
    if (mask != 0 && !m_listensToKeys && m_barHandler) {
        m_listensToKeys = true;
        if (GetParent())
            m_barHandler->RegisterHandler(&LScrollbar::OnSiblingKeyNotification, GetParent(),
                                          NID_SIBLING_KEY);
        m_barHandler->RegisterAnySenderHandler(&LScrollbar::OnSiblingKeyNotification, NID_SIBLING_KEY);
    }
    // The low eight bits take effect even when higher ones make the answer E_INVALIDARG: 0x1FF
    // stores 0xFF.
    m_keyMask = static_cast<uint8_t>(mask & 0xFF);
    return mask > 0xFF ? E_INVALIDARG : S_OK;
}

void LScrollbar::SetThumbProportion(double proportion) {
    m_thumbProportion = proportion;
    UpdateThumbSize();
}

// Needs a thumb; callers check for one or act on the thumb's own notification. The result is along
// the bar's axis.
double LScrollbar::ThumbPosition() const {
    return m_vertical ? m_thumb->GetRect().y : m_thumb->GetRect().x;
}

double LScrollbar::ThumbExtent() const {
    return m_vertical ? m_thumb->GetRect().height : m_thumb->GetRect().width;
}

void LScrollbar::UpdateTrackGeometry() {
    if (!m_thumb || !m_channel)
        return;
    const RectT<double> client = m_channel->GetClientRect(-1);
    // The track is counted from 0 in the channel's client area, and this is where that 0 lies in
    // the bar: a channel at 16 with its client area at 2 gives 18. Dragging needs it to convert
    // the pointer.
    m_trackOrigin = m_vertical ? m_channel->GetRect().y + client.y : m_channel->GetRect().x + client.x;
    m_trackStart = 0;
    m_trackEnd = m_vertical ? client.height : client.width;
    UpdateThumbSize();
}

void LScrollbar::UpdateThumbSize() {
    if (!m_thumb)
        return;
    // On a track of 200, a proportion of 0.25 gives 50. A proportion of 0.02 gives 4, which the
    // minimum raises, say to 16.
    m_thumbLength =
        std::trunc(std::max(m_minimumThumbLength, (m_trackEnd - m_trackStart) * m_thumbProportion) + 0.5);
    const int32_t axis = m_vertical ? 1 : 0;
    LLayoutDescriptor::PositionRule position;
    LLayoutDescriptor::SizeRule size;
    bool docked = false;
    if (m_thumb->GetLayout() && Succeeded(m_thumb->GetLayout()->GetAxisSpecs(axis, position, size, docked))) {
        size.absolute = RoundHalfAwayFromZero(m_thumbLength);
        m_thumb->SetAxisLayoutRules(axis, position, size, docked);
    }
    // A new length changes the room left to move in, so the same value now means another position.
    UpdateThumbPosition();
}

void LScrollbar::UpdateThumbPosition() {
    // During a drag the pointer places the thumb, and the value must not pull it away.
    if (!m_thumb || m_dragging)
        return;
    // A thumb that fills the track, or is longer, stays at its start.
    const double position = RoundHalfAwayFromZero(std::max(0.0, FreeSpan()) * GetValue() + m_trackStart);
    if (position == ThumbPosition())
        return;
    MoveThumb(position);
}

// Changes the position in the thumb's own layout rules and keeps its size and docking. A thumb
// without a layout stays where it is.
void LScrollbar::MoveThumb(double position) {
    const int32_t axis = m_vertical ? 1 : 0;
    LLayoutDescriptor::PositionRule rule;
    LLayoutDescriptor::SizeRule size;
    bool docked = false;
    if (m_thumb->GetLayout() && Succeeded(m_thumb->GetLayout()->GetAxisSpecs(axis, rule, size, docked))) {
        rule.absolute = position;
        m_thumb->SetAxisLayoutRules(axis, rule, size, docked);
    }
}

// Answers 1 before the thumb, 2 after it and 0 on it or off the track. With the thumb from 75 to
// 125 on a track of 200, 74 gives 1, 125 gives 2 and 200 gives 0.
int32_t LScrollbar::HitTestChannel(const PointT<double>& point) const {
    if (!m_thumb)
        return 0;
    const double along = m_vertical ? point.y : point.x;
    const double thumbStart = ThumbPosition();
    const double thumbEnd = thumbStart + ThumbExtent();
    if (m_trackStart <= along && along < thumbStart)
        return 1;
    if (thumbEnd <= along && along < m_trackEnd)
        return 2;
    return 0;
}

// Reads the cursor at the moment of the call, so idle passes can use it without a mouse event. The
// point, in the channel's client coordinates, is written only when the answer is true.
bool LScrollbar::PointerInChannel(PointT<double>& point) const {
    LControl* root = m_channel ? const_cast<LControl&>(*m_channel).GetRootControl() : nullptr;
    const RCPtr<LRootWindow> window = root ? root->GetRootWindow() : RCPtr<LRootWindow>();
    if (!window)
        return false;
    const PointT<int32_t> cursor = window->GetCursorPosition();
    const PointT<int32_t> origin = m_channel->GetPositionInRoot().GetRounded();
    const PointT<int32_t> own{cursor.x - origin.x, cursor.y - origin.y};
    if (!m_channel->ContainsPoint(own))
        return false;
    const RectT<double> client = m_channel->GetClientRect(-1);
    point = {own.x - client.x, own.y - client.y};
    return true;
}

void LScrollbar::UpdatePagingHighlight() {
    PointT<double> pointer;
    // The highlight lasts while the pointer is in the part that was pressed. Once paging brings
    // the thumb under the pointer the hit test gives 0 and it goes.
    if (!m_thumb || m_pagingRegion == 0 || !PointerInChannel(pointer) ||
        HitTestChannel(pointer) != m_pagingRegion) {
        ClearPagingHighlight();
        return;
    }
    const RectT<double> client = m_channel->GetClientRect(-1);
    const double clientStart = m_vertical ? client.y : client.x;
    const double clientLength = m_vertical ? client.height : client.width;
    // The thumb's position counts from the client area, the look regions from the channel itself,
    // so the client offset is added.
    const double thumbStart = clientStart + ThumbPosition();
    const double from = m_pagingRegion == 1 ? clientStart : thumbStart + ThumbExtent();
    const double to = m_pagingRegion == 1 ? thumbStart : clientStart + clientLength;
    const RectT<double> paged = m_vertical ? RectT<double>{client.x, from, client.width, to - from}
                                           : RectT<double>{from, client.y, to - from, client.height};
    RectRegion region;
    region.AddRect(paged);
    m_channel->SetLookWeight(1, 1, false);
    // Look 1 covers the paged part and look 0 all the rest of the channel.
    m_channel->SetLookRegion(1, region);
    m_channel->SetLookRegionToComplement(0, 1);
}

void LScrollbar::ClearPagingHighlight() {
    if (!m_channel)
        return;
    m_channel->ClearAllLookRegions();
    m_channel->SelectLook(0);
}

// In a drag the value is put aside and the answer is the present value; the end of the drag
// applies it.
double LScrollbar::SetValue(double value) {
    if (m_dragging) {
        m_pendingValue = value;
        return GetValue();
    }
    ApplyValue(value);
    return GetValue();
}

void LScrollbar::ApplyValue(double value) {
    // Clamping here lets the callers add a step without a check: 0.95 plus 0.1 becomes 1.
    LControl::SetValue(std::clamp(value, 0.0, 1.0));
    UpdateThumbPosition();
}

OVRESULT LScrollbar::SetValueRange(double minimum, double maximum, int32_t scaleType) {
    // Read before the range changes, so that the scaled value is kept rather than the share: on a
    // linear scale, 50 of 0..100 becomes 0.25 in 0..200. One outside the new range is clamped.
    const double scaled = NormalizedToValue(GetValue());
    if (Failed(LControl::SetValueRange(minimum, maximum, scaleType)))
        return E_INVALIDARG;
    ApplyValue(ValueToNormalized(scaled));
    return S_OK;
}

OVRESULT LScrollbar::CheckClientRectChanged() {
    const OVRESULT result = LControl::CheckClientRectChanged();
    UpdateTrackGeometry();
    return result;
}

// Any region but 1 pages forward, so callers make sure that one is pressed.
void LScrollbar::StepPage() {
    SetValue(GetValue() + (m_pagingRegion == 1 ? -m_pageStep : m_pageStep));
}

OVRESULT LScrollbar::OnIdle() {
    PointT<double> pointer;
    // Paging pauses while the pointer is off the pressed part, which also stops it once the thumb
    // has reached the pointer.
    if (m_pagingRegion == 0 || !PointerInChannel(pointer) || HitTestChannel(pointer) != m_pagingRegion)
        return S_OK;
    if (m_paging.Due(GetApplicationServices().GetElapsedSeconds())) {
        StepPage();
        // The step moved the thumb, so the highlighted part has a new edge.
        UpdatePagingHighlight();
    }
    return S_OK;
}

int LScrollbar::OnChannelLeftDragCondition(RCPtr<LNotificationDistributor>,
                                           RCPtr<LNotification> notification) {
    const auto* param = dynamic_cast<const LConditionsParam*>(notification->GetData().Get());
    if (!param)
        return 1;
    // The region is zero between presses, so a press starts idle processing once, and the release,
    // which needs a region, ends it once.
    if ((param->WentOn() & kLeftPressed) && m_pagingRegion == 0 && m_thumb) {
        const RectT<double> client = m_channel->GetClientRect(-1);
        // The press is given in the coordinates of the channel's parent: 60 with the channel at 16
        // and its client area at 2 is 42 on the track.
        const PointT<double> point{param->pressX - m_channel->GetRect().x - client.x,
                                   param->pressY - m_channel->GetRect().y - client.y};
        m_pagingRegion = HitTestChannel(point);
        if (m_pagingRegion != 0) {
            // The first page comes with the press itself; the timer just paces those that follow.
            StepPage();
            UpdatePagingHighlight();
            m_paging.Start(GetApplicationServices().GetElapsedSeconds());
            BeginIdleProcessing();
        }
    } else if ((param->WentOff() & kCapture) && m_pagingRegion != 0) {
        m_pagingRegion = 0;
        ClearPagingHighlight();
        EndIdleProcessing();
    }
    if (m_pagingRegion != 0)
        UpdatePagingHighlight();
    return 1;
}

int LScrollbar::OnChannelHoverCondition(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    const auto* param = dynamic_cast<const LConditionsParam*>(notification->GetData().Get());
    // Time spent off the track does not count.
    if (param && (param->WentOn() & kHover))
        m_paging.Resume(GetApplicationServices().GetElapsedSeconds());
    if (m_pagingRegion != 0)
        UpdatePagingHighlight();
    return 1;
}

int LScrollbar::OnThumbLeftDragCondition(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    const auto* param = dynamic_cast<const LConditionsParam*>(notification->GetData().Get());
    if (!param)
        return 1;
    if (param->WentOn() & kLeftDrag) {
        m_dragging = true;
        // Where on the thumb it was grabbed, so that this point stays under the pointer instead of
        // the thumb's edge jumping to it.
        m_grabOffset =
            PointT<double>{param->pressX - m_thumb->GetRect().x, param->pressY - m_thumb->GetRect().y}
                .GetRounded();
        // -1 stands for no value waiting, being outside 0..1.
        m_pendingValue = -1.0;
    } else if ((param->WentOff() & kLeftDrag) && m_dragging) {
        // Cleared before ApplyValue, or UpdateThumbPosition would still refuse to move the thumb.
        m_dragging = false;
        if (m_pendingValue >= 0 && m_pendingValue <= 1)
            ApplyValue(m_pendingValue);
        m_pendingValue = -1.0;
    }
    return 1;
}

int LScrollbar::OnThumbMouseMove(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    const auto* param = dynamic_cast<const LPointParam*>(notification->GetData().Get());
    // A thumb that fills the track has nowhere to go.
    if (!m_dragging || !param || FreeSpan() <= 0)
        return 1;
    const RectT<double> client = GetClientRect(-1);
    const PointT<double> pointer = MapPointToControl(*m_thumb, {double(param->x), double(param->y)});
    const double along = m_vertical ? pointer.y - client.y : pointer.x - client.x;
    const double grab = m_vertical ? m_grabOffset.y : m_grabOffset.x;
    // A pointer at 120, a track origin of 18 and a grab offset of 10 put the thumb at 92; with a
    // free span of 150 and a track start of 0 the value becomes about 0.613.
    const double position = std::clamp(along - RoundHalfAwayFromZero(m_trackOrigin) - grab, m_trackStart,
                                       m_trackEnd - m_thumbLength);
    if (position == ThumbPosition())
        return 1;
    MoveThumb(position);
    // Goes to the base because this class's SetValue would merely put the value aside during a
    // drag.
    LControl::SetValue(std::clamp((position - m_trackStart) / FreeSpan(), 0.0, 1.0));
    return 1;
}

int LScrollbar::OnStepButtonAutoRepeat(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification>) {
    const auto* button = dynamic_cast<const LControl*>(sender.Get());
    if (!button)
        return 1;
    if (button->GetName() == u"dec")
        SetValue(GetValue() - m_lineStep);
    else if (button->GetName() == u"inc")
        SetValue(GetValue() + m_lineStep);
    return 1;
}

int LScrollbar::OnSiblingKeyNotification(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    auto* param = dynamic_cast<LSiblingKeyParam*>(notification->GetData().Get());
    // A bar that is not showing leaves the key to others.
    if (!param || !IsShowing(true))
        return 0;
    for (const KeyAction& key : kKeyActions) {
        if (param->key.keyWord != key.keyWord || !(m_keyMask & key.maskBit) ||
            (key.orientation == 1 && !m_vertical) || (key.orientation == 2 && m_vertical))
            continue;
        switch (key.action) {
        case 3:
            SetValue(0);
            break;
        case 4:
            SetValue(1);
            break;
        default:
            // Integer division splits the action into pages and lines: -2 gives -1 page and 0
            // lines, -1 gives 0 pages and -1 line, since division rounds toward zero.
            SetValue(GetValue() + key.action / 2 * m_pageStep + key.action % 2 * m_lineStep);
            break;
        }
        // Tells the sender through the parameter that the key was used; the return value speaks to
        // the notification handling.
        param->result = 0;
        return 1;
    }
    return 0;
}

// The class's own handlers come first, and the base gets what they did not take.
void LScrollbar::Receive(const RCPtr<LNotificationDistributor>& sender,
                         const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_barHandler, sender, notification))
        LControl::Receive(sender, notification);
}

// The entry is dropped in both places, since a subscription may be held by the class handler as
// well as by the base.
int32_t LScrollbar::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_barHandler, sender, id);
    return LControl::Unsubscribe(sender, id);
}

} // namespace OV
