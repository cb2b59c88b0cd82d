/*
 * Turns raw mouse, wheel and key input for a control into focus changes, capture, drags, throws,
 * clicks and commands. A press takes focus and then capture; moves past the threshold turn the
 * press into a drag; the release decides on click or throw and gives up capture once no button is
 * held. The pressed and drag flags and the tick counts carry state between these calls. Wheel and
 * key events start at one control and travel on until something answers other than 1, the value
 * for "not handled". Listeners run in the middle of most steps, so state is set before or re-read
 * after them.
 */
#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "Platform/Window/VirtualKeys.h"

#include <algorithm>
#include <cmath>

namespace OV {

namespace {

// A throw glides when the last move is this recent and at least this fast.
constexpr uint32_t kThrowMilliseconds = 100;
// Compared with the magnitude of the drag speed, so a throw in the negative direction counts too.
constexpr double kThrowSpeed = 1000.0;

// Accepts exactly one button: 0 and combined masks are refused.
bool IsButton(int32_t button) {
    return button == LMouseButtonParam::kLeft || button == LMouseButtonParam::kMiddle ||
           button == LMouseButtonParam::kRight;
}

bool IsTab(const KeyCode& key) {
    return key.IsVirtualKeyCode() && key.GetVirtualKey() == Platform::Window::VK_TAB;
}

// The code that key tables look keys up by: the key data's low byte only.
KeyCode HotKeyCode(const KeyCode& key) {
    // Key data 0x141 is looked up as 0x41; the side modifiers stay part of the code.
    return KeyCode(key.keyWord, key.sideModifiers, key.keyData & 0xFF);
}

} // namespace

bool LControl::TakesInput() const {
    return IsShowing(true) && IsEnabled(true);
}

int32_t LControl::OnMouseEnter() {
    // OnMouseUp reads this flag: a button released away from the control makes no click.
    m_pointerOver = true;
    UpdateConditions();
    return 0;
}

int32_t LControl::OnMouseLeave() {
    m_pointerOver = false;
    UpdateConditions();
    return 0;
}

// Handles the first button and further buttons differently. Focus, the input check and the start
// of capture belong to the first one; while capture is held, another button just runs its handler
// and notification, even if the control has since been disabled.
int32_t LControl::OnMouseDown(const RCPtr<LMouseButtonParam>& param) {
    if (!param || !IsButton(param->button))
        return E_INVALIDARG;
    // Handlers and listeners may drop the last outside reference, so this one keeps the control
    // alive until return.
    const RCPtr<LControl> self(this);
    const bool hadCapture = m_capture;
    if (!hadCapture) {
        if (!TakesInput())
            return 1;
        // The parent settles focus for a control that cannot take it itself. Without a parent,
        // focus stays where it is.
        if (m_notFocusable || (!m_focusScope && m_parent && m_parent->IsNotFocusable(true))) {
            if (const RCPtr<LControl> parent = m_parent)
                parent->TakeFocusOnClick(self);
        } else {
            SetFocus(true);
        }
    }
    switch (param->button) {
    case LMouseButtonParam::kLeft:
        m_lastPress = param;
        OnLeftButtonDown(param);
        break;
    case LMouseButtonParam::kMiddle:
        OnMiddleButtonDown(param);
        break;
    default:
        OnRightButtonDown(param);
        break;
    }
    // On a first press, listeners run before capture begins. One that hides or disables the
    // control thereby prevents the capture, because BeginButtonCapture asks TakesInput again.
    SendNotification(NID_MOUSE_DOWN, param);
    if (!hadCapture)
        BeginButtonCapture(param->button, param->x, param->y);
    return 0;
}

// Returns 1 when no capture was started. Button 0 captures without a press: no press point is
// stored, no pressed flag is set and no drag can follow from it.
int32_t LControl::BeginButtonCapture(int32_t button, int32_t x, int32_t y) {
    if (!TakesInput() || m_capture)
        return 1;
    const RCPtr<LControl> self(this);
    const RCPtr<LRootWindow> rootWindow = GetRootWindowRef();
    if (button != 0) {
        // The button must still be down, since the handlers that ran before may have outlasted a
        // short press.
        if (!IsButton(button) || !rootWindow || (rootWindow->GetMouseButtons() & button) == 0)
            return 1;
        // Stored in the parent's coordinates so that the point survives a move of the control. A
        // press at local x 5 in a control at x 100 is stored as 105; if the control moves to 102,
        // OnMouseMove takes the press to be at local x 3.
        m_pressPoint = {x + m_rect.x, y + m_rect.y};
        m_dragOffset = {0, 0};
    }
    for (int32_t axis = 0; axis < 2; ++axis) {
        // Grabbing the control stops a throw that is still gliding; other glides run on.
        if (m_glides[axis].decelerate)
            StopGlide(axis);
    }
    m_capture = true;
    m_pressTime = m_previousMoveTime = GetApplicationServices().GetTickCount();
    m_glides[0].dragSpeed = m_glides[1].dragSpeed = 0;
    if (rootWindow)
        rootWindow->SetCaptureControl(self);
    switch (button) {
    case LMouseButtonParam::kLeft:
        m_leftPressed = true;
        m_dragMode = 0;
        break;
    case LMouseButtonParam::kMiddle:
        m_middlePressed = true;
        break;
    case LMouseButtonParam::kRight:
        m_rightPressed = true;
        break;
    default:
        break;
    }
    UpdateConditions();
    // With no threshold the press is a drag at once. The conditions are updated twice, first as
    // pressed and then as dragging. Clearing the pressed flags here also keeps OnMouseMove from
    // testing a distance of 0 against a threshold of 0 and calling itself without end.
    if (m_dragThreshold == 0 && button != 0) {
        m_leftPressed = m_middlePressed = m_rightPressed = false;
        m_leftDrag = button == LMouseButtonParam::kLeft;
        m_middleDrag = button == LMouseButtonParam::kMiddle;
        m_rightDrag = button == LMouseButtonParam::kRight;
        UpdateConditions();
        // m_dragMode was cleared above, so a value here was set during the condition updates. The
        // first tracked point is the press point itself.
        if (m_leftDrag && m_dragMode != 0)
            TrackDragMove(LPointWithModifiersParam::Create({x, y}, 0));
    }
    return 0;
}

int32_t LControl::OnCaptureLost() {
    if (!m_capture)
        return 1;
    const RCPtr<LControl> self(this);
    // Cleared before the root window is told, so that a nested call returns 1 at the top instead
    // of releasing twice.
    m_capture = false;
    m_leftPressed = m_middlePressed = m_rightPressed = false;
    m_leftDrag = m_middleDrag = m_rightDrag = false;
    OVRESULT result = S_OK;
    if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef())
        result = rootWindow->ReleaseCaptureControl();
    UpdateConditions();
    // Dropped last, so the press is still readable while the conditions update.
    m_lastPress = nullptr;
    return result;
}

int32_t LControl::OnMouseMove(const RCPtr<LPointWithModifiersParam>& param) {
    if (!param)
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    // The time of the previous move is replaced at the end of the method, so TrackDragMove runs
    // with both times at hand.
    m_moveTime = GetApplicationServices().GetTickCount();
    if (m_leftPressed || m_middlePressed || m_rightPressed) {
        const PointT<int32_t> press =
            PointT<double>{m_pressPoint.x - m_rect.x, m_pressPoint.y - m_rect.y}.GetRounded();
        // The larger of the two axis distances counts. With a threshold of 4, a move by (3, 3) is
        // still a press and a move by (4, 0) starts a drag. The 64-bit subtraction cannot
        // overflow.
        const int64_t distance =
            std::max(std::abs(int64_t{param->x} - press.x), std::abs(int64_t{param->y} - press.y));
        // The nested call measures a distance of 0 and so does not get here again while the
        // threshold is above 0.
        if (distance >= m_dragThreshold) {
            // Listeners see the pointer at the press point while the press still holds.
            OnMouseMove(LPointWithModifiersParam::Create(press, param->modifiers));
            // One button gets the drag, in the order left, middle, right. Other held buttons lose
            // their press and so can no longer click.
            m_leftDrag = m_leftDrag || m_leftPressed;
            m_middleDrag = m_middleDrag || (!m_leftPressed && m_middlePressed);
            m_rightDrag = m_rightDrag || (!m_leftPressed && !m_middlePressed && m_rightPressed);
            m_leftPressed = m_middlePressed = m_rightPressed = false;
            UpdateConditions();
        }
    }
    OnMouseMoved(param);
    SendNotification(NID_MOUSE_MOVE, param);
    if (m_leftDrag && m_dragMode != 0)
        TrackDragMove(param);
    m_previousMoveTime = m_moveTime;
    return 0;
}

int32_t LControl::OnMouseUp(const RCPtr<LMouseButtonParam>& param) {
    if (!param || !IsButton(param->button))
        return E_INVALIDARG;
    if (!m_capture && !TakesInput())
        return 1;
    const RCPtr<LControl> self(this);
    bool click = false;
    switch (param->button) {
    case LMouseButtonParam::kLeft:
        OnLeftButtonUp(param);
        // A drag without a mode moved nothing, so it still counts as a click. This is worked out
        // before the capture is released, which clears the flags it reads.
        click = (m_leftPressed || (m_leftDrag && m_dragMode == 0)) && m_pointerOver;
        if (m_leftDrag && m_dragMode == 6) {
            IApplicationServices& application = GetApplicationServices();
            m_releaseTime = application.GetTickCount();
            // A pointer that rested before the release leaves an old move time, and then nothing
            // is thrown.
            if (m_releaseTime - m_previousMoveTime < kThrowMilliseconds) {
                const RectT<double> range = GetScrollRange();
                const double bounds[2] = {range.width, range.height};
                for (int32_t axis = 0; axis < 2; ++axis) {
                    const double speed = m_glides[axis].dragSpeed;
                    // Bit 0 of the flags allows axis 0 and bit 1 allows axis 1. Each axis is
                    // judged by itself: speeds of -1200 and 800 throw the first axis and leave the
                    // second.
                    if ((m_dragFlags & (1 << axis)) && std::fabs(speed) >= kThrowSpeed) {
                        StartGlide(axis, speed, bounds[axis], 0, RCPtr<LControl>());
                        // Marks the glide as a throw, which is what BeginButtonCapture looks for
                        // when it stops one.
                        m_glides[axis].decelerate = true;
                    }
                }
            }
        }
        break;
    case LMouseButtonParam::kMiddle:
        OnMiddleButtonUp(param);
        click = (m_middlePressed || (m_middleDrag && m_dragMode == 0)) && m_pointerOver;
        break;
    default:
        OnRightButtonUp(param);
        click = (m_rightPressed || (m_rightDrag && m_dragMode == 0)) && m_pointerOver;
        break;
    }
    SendNotification(NID_MOUSE_UP, param);
    // Capture lasts until the last button is up, so releasing one of two held buttons keeps it.
    if (m_capture && param->heldButtons == 0)
        OnCaptureLost();
    // The click comes after the release, so its handlers find the control without capture. Enabled
    // is asked here because a listener may have changed it.
    if (click && IsEnabled(true))
        OnClick(param);
    return 0;
}

OVRESULT LControl::OnClick(const RCPtr<LMouseButtonParam>& param) {
    if (!param)
        return E_INVALIDARG;
    switch (param->button) {
    case LMouseButtonParam::kLeft:
        return OnLeftClick(param);
    case LMouseButtonParam::kMiddle:
        return OnMiddleClick(param);
    case LMouseButtonParam::kRight:
        return OnRightClick(param);
    default:
        return E_INVALIDARG;
    }
}

OVRESULT LControl::OnLeftClick(const RCPtr<LMouseButtonParam>& param) {
    if (!param)
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    OnBeforeLeftClick(param);
    SendNotification(NID_LEFT_CLICK, param);
    return S_OK;
}

OVRESULT LControl::OnMiddleClick(const RCPtr<LMouseButtonParam>& param) {
    if (!param)
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    OnBeforeMiddleClick(param);
    SendNotification(NID_MIDDLE_CLICK, param);
    return S_OK;
}

OVRESULT LControl::OnRightClick(const RCPtr<LMouseButtonParam>& param) {
    if (!param)
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    OnBeforeRightClick(param);
    SendNotification(NID_RIGHT_CLICK, param);
    // The menu is fetched after the listeners have run, so it reflects what they did.
    if (const RCPtr<LMenuDescriptor> menu = GetContextMenu())
        ShowContextMenu(menu);
    return S_OK;
}

// The wheel.

int32_t LControl::OnMouseWheel(const RCPtr<LMouseWheelParam>& param) {
    return DispatchMouseWheel(param);
}

int32_t LControl::OnMouseHWheel(const RCPtr<LMouseWheelParam>& param) {
    return DispatchMouseWheel(param);
}

// Offers the wheel to one control after another until an answer other than 1. Normally the next
// one is the parent; for unclipped controls it is whatever a hit test finds under the pointer.
int32_t LControl::DispatchMouseWheel(const RCPtr<LMouseWheelParam>& param) {
    if (!param)
        return -1;
    const bool vertical = param->wheelCode < 2;
    RCPtr<LControl> control(this);
    // The controls that passed the wheel on to what lies beneath them stay out of the hit tests that follow.
    std::vector<RCPtr<LControl>> passed;
    while (control) {
        const int32_t answer =
            vertical ? control->OnMouseWheelVertical(param) : control->OnMouseWheelHorizontal(param);
        if (answer != 1)
            return answer;
        const RCPtr<LControl> parent = control->m_parent;
        // An unclipped control can lie outside its parent, so the parent need not be what the user
        // sees under it.
        const bool beneath = (control->m_layout && !control->m_layout->clipToParent) ||
                             (parent && parent->m_layout && !parent->m_layout->clipToParent);
        if (!beneath) {
            control = parent;
            continue;
        }
        passed.push_back(control);
        const RCPtr<LRootWindow> rootWindow = GetRootWindowRef();
        if (!rootWindow)
            return 1;
        // The guards last for this round of the loop, so they cover the hit test and are gone
        // before the next control gets the wheel.
        std::vector<std::unique_ptr<HitTestExclusionGuard>> guards;
        for (const RCPtr<LControl>& excluded : passed)
            guards.push_back(std::make_unique<HitTestExclusionGuard>(*excluded));
        PointT<int32_t> local;
        const RCPtr<LControl> beneathControl = rootWindow->HitTest({param->x, param->y}, local, true);
        // What lies beneath may be one of those that passed it on already: the wheel ends there.
        if (std::find(passed.begin(), passed.end(), beneathControl) != passed.end())
            return 1;
        // A hit test that finds nothing gives null, which ends the loop with 1.
        control = beneathControl;
    }
    return 1;
}

// Keys.

int32_t LControl::OnKeyDown(const RCPtr<LKeyParam>& key) {
    // The key goes to the control's own listener, then to OnKey, then to focus movement for Tab or
    // to the parent's hot keys. A top-level control asks the key tables itself. The answer is 0
    // even when nobody used the key; 1 means the control takes no input.
    if (!key || !TakesInput())
        return 1;
    const RCPtr<LControl> self(this);
    const RCPtr<LSiblingKeyParam> sibling(new LSiblingKeyParam(key->key, self));
    SendNotificationTo(self, NID_SIBLING_KEY, sibling);
    if (sibling->result == 0 || OnKey(key) != 1)
        return 0;
    // Added before the parent is called, because OnSiblingKey takes the last entry of the path as
    // the sender.
    key->path.Add(self);
    const RCPtr<LControl> parent = m_parent;
    if (IsTab(key->key)) {
        if (m_wantsTab)
            return 0;
        if (parent)
            parent->MoveFocus(key);
        else if (const RCPtr<LRootWindow> rootWindow = m_rootWindow)
            rootWindow->CycleFocus(key);
        return 0;
    }
    if (parent) {
        parent->HandleHotKey(key);
        return 0;
    }
    const KeyCode code = HotKeyCode(key->key);
    OVRESULT result = 1;
    if (const RCPtr<LRootWindow> rootWindow = m_rootWindow)
        result = rootWindow->GetHotKeyManager()->PostCommandForKey(code);
    // The application's table is asked only when the window's table had no command or there is no
    // window.
    if (result == 1) {
        if (const RCPtr<LGlobalHotKeyManager> keys = GetApplicationServices().GetHotKeyManager())
            keys->PostCommandForKey(code);
    }
    return 0;
}

// Called on the parent of the control that got the key. Sibling listeners come first, then the
// window's table, then the application's; the first answer other than 1 is returned.
OVRESULT LControl::HandleHotKey(const RCPtr<LKeyParam>& key) {
    if (!key)
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    OVRESULT result = OnSiblingKey(key);
    if (result != 1)
        return result;
    const KeyCode code = HotKeyCode(key->key);
    if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef())
        result = rootWindow->GetHotKeyManager()->PostCommandForKey(code);
    if (result == 1) {
        if (const RCPtr<LGlobalHotKeyManager> keys = GetApplicationServices().GetHotKeyManager())
            result = keys->PostCommandForKey(code);
    }
    return result;
}

OVRESULT LControl::OnSiblingKey(const RCPtr<LKeyParam>& key) {
    if (!key)
        return E_INVALIDARG;
    const RCPtr<LNotificationClientPool> pool = FindClientPool(NID_SIBLING_KEY);
    if (!pool || pool->GetClientCount() == 0)
        return 1;
    const RCPtr<LControl> self(this);
    std::vector<RCPtr<LControl>> listeners;
    // Strong references are collected first, so listeners may come and go while the key is
    // delivered. A client that is not a control leaves a null entry, which keeps the indexes in
    // step with the sorted order.
    for (uint32_t index = 0; index < pool->GetClientCount(); ++index)
        listeners.push_back(DynamicRCPtrCast<LControl>(pool->GetClientInfo(index).GetClient()));
    std::vector<uint32_t> order;
    SortByTabOrder(key, listeners, order);
    const uint32_t pathLength = key->path.GetCount();
    const RCPtr<LControl> sender = pathLength > 0 ? *key->path.GetItem(pathLength - 1) : RCPtr<LControl>();
    const RCPtr<LSiblingKeyParam> sibling(new LSiblingKeyParam(key->key, sender));
    RCPtr<LNotification> notification;
    if (!LNotification::Create(notification, NID_SIBLING_KEY, sibling))
        return 1;
    // Walks the sorted order from its end. The sender is skipped because OnKeyDown has already
    // offered it the key.
    for (auto index = order.rbegin(); index != order.rend(); ++index) {
        const RCPtr<LControl>& listener = listeners[*index];
        if (!listener || listener == sender)
            continue;
        listener->Receive(self, notification);
        if (sibling->result == 0)
            return 0;
    }
    return 1;
}

// Looks the key up among the control's local hot keys. The return value is 1 in every case; the
// sender learns of a match through the result field.
int LControl::OnSiblingKeyNotification(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    auto* sibling = notification ? dynamic_cast<LSiblingKeyParam*>(notification->GetData().Get()) : nullptr;
    if (!sibling || !TakesInput() || !m_localHotKeys)
        return 1;
    const WString command = m_localHotKeys->FindCommandForKey(HotKeyCode(sibling->key));
    if (command.IsEmpty())
        return 1;
    // Set before the command goes out, so the key counts as used whatever the command's listeners
    // do.
    sibling->result = 0;
    const RCPtr<LControl> self(this);
    SendNotificationTo(self, command.GetBuffer(), RCPtr<LRefCountedObject>(sibling));
    return 1;
}

} // namespace OV
