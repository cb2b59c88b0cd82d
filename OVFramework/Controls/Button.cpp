/*
 * Turns presses, keys, notifications and idle time into looks, values and clicks. State changes
 * end in UpdateLook, which works out one look index from the enabled, capture, pointer, focus and
 * value state. A simulated click and the auto-repeat run both advance in OnIdle and share one idle
 * participation, so code that flips m_simulating or m_repeating reads TakesIdlePart first and
 * calls FollowIdleParticipation afterwards. While m_simulating is set UpdateLook does nothing,
 * which keeps the pressed look on screen until the click is completed or dropped.
 */
#include "OVFramework/Controls/Button.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/Exception.h"
#include "Platform/Window/VirtualKeys.h"

#include <stdexcept>
#include <vector>

namespace OV {

namespace {

// Look indices of the off state; the on state's are 7 higher, and the focus raises normal, hover and
// pressed by 3.
constexpr int32_t kNormalLook = 0;
constexpr int32_t kHoverLook = 1;
constexpr int32_t kPressedLook = 2;
constexpr int32_t kFocusStep = 3;
constexpr int32_t kDisabledLook = 6;
constexpr int32_t kOnStep = 7;

// Enter without modifiers.
constexpr uint32_t kEnterKey = KeyCode::Pressed(Platform::Window::VK_RETURN);

// A create parameter reads true only as the word itself, in any case.
bool ReadFlag(const WString& text) {
    return text.ToLower() == u"true";
}

} // namespace

LButton::LButton(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

LButton::~LButton() = default;

OVRESULT LButton::Initialize() {
    // The base starts first; its failure is passed on unchanged, before the handler exists or a
    // parameter is read.
    const OVRESULT result = LControl::Initialize();
    if (Failed(result))
        return result;
    try {
        m_buttonHandler = LNotificationHandler<LButton>::Create(this);
        ThrowIfFailed(m_buttonHandler->RegisterAnySenderHandler(&LButton::OnSimulateClickNotification,
                                                                NID_SIMULATE_CLICK),
                      {"OV::LButton::Initialize", "Controls\\Button", 50});
        WString autoValueSet, radio;
        m_autoValueSet = GetCreateParam(u"AUTO_VALUE_SET", autoValueSet) && ReadFlag(autoValueSet);
        m_radio = GetCreateParam(u"IS_RADIO", radio) && ReadFlag(radio);
    } catch (const std::runtime_error&) {
        // A button set up half way must not pass as a whole one.
        return E_FAIL;
    }
    return S_OK;
}

int LButton::OnSimulateClickNotification(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    // A disabled button, or one with a disabled ancestor, ignores the request, yet the answer is 1
    // either way.
    if (IsEnabled(true))
        SimulateClick();
    return 1;
}

void LButton::SimulateClick() {
    // Keeps the button alive to the end of the method, since completing a pending click runs
    // listeners that may release it.
    const RCPtr<LControl> self(this);
    if (m_simulating)
        CompleteSimulatedClick();
    // Read after the pending click is completed, because that completion may itself have ended the
    // idle participation.
    const bool wasParticipating = TakesIdlePart();
    // Set before the focus moves, so that an UpdateLook caused by the focus change returns early
    // and can't replace the pressed look.
    m_simulating = true;
    SetFocus(true);
    FollowIdleParticipation(wasParticipating);
    m_simulatedPressStart = GetApplicationServices().GetElapsedSeconds();
    // Selected directly, because UpdateLook is blocked by now. An off button shows 2, an on button
    // 2 + 7 = 9; the focus step is left out.
    SelectLook(kPressedLook + (GetValue() >= 0.5 ? kOnStep : 0));
    const RectT<double>& rect = GetRect();
    InvalidateRect({0, 0, rect.width, rect.height}, GetLayout() && GetLayout()->clipToParent);
}

void LButton::CompleteSimulatedClick() {
    // The flag must fall first: UpdateLook would otherwise return early, and a listener that calls
    // SimulateClick during the click would complete this one again instead of starting a new
    // press.
    DropSimulatedClick();
    UpdateLook();
    // An auto-repeat button announces one step before the click, as a real press does at its
    // start.
    if (m_autoRepeat)
        SendAutoRepeat();
    const RCPtr<LRootWindow> rootWindow = GetRootWindowRef();
    const int32_t heldButtons = rootWindow ? rootWindow->GetMouseButtons() : 0;
    OnLeftClick(LMouseButtonParam::Create(LMouseButtonParam::kLeft, {0, 0}, 0, 0, heldButtons));
}

void LButton::DropSimulatedClick() {
    if (!m_simulating)
        return;
    const bool wasParticipating = TakesIdlePart();
    m_simulating = false;
    FollowIdleParticipation(wasParticipating);
    m_simulatedPressStart = 0;
}

// Builds the index in steps: a focused button held with the pointer over it and a value of 1 shows
// 2 + 3 + 7 = 12. A disabled one takes no focus step, so it shows 6, or 13 when on.
OVRESULT LButton::UpdateLook() {
    if (m_passive || m_simulating)
        return S_OK;
    int32_t look = kDisabledLook;
    if (IsEnabled(true)) {
        // Held needs the capture and the left drag together. Dragging off the button falls back to
        // the hover look unless the pressed look is kept; a capture without the left drag leaves
        // the normal look.
        const bool held = m_capture && m_leftDrag;
        look = kNormalLook;
        if (held)
            look = m_pointerOver || m_keepPressedLook ? kPressedLook : kHoverLook;
        else if (m_pointerOver && !m_capture)
            look = kHoverLook;
        if (m_hasFocus)
            look += kFocusStep;
    }
    // A list of fewer looks keeps the look it shows for an index it lacks.
    SelectLook(look + (GetValue() >= 0.5 ? kOnStep : 0));
    return S_OK;
}

OVRESULT LButton::OnValueChanged() {
    const RCPtr<LControl> parent = GetParent();
    // A sibling set to 0.0 below fails this test in its own OnValueChanged, so turning off doesn't
    // spread back through the group.
    if (m_radio && GetValue() >= 0.5 && parent) {
        const RCPtr<LControl> self(this);
        // Listeners of the siblings' values may change the children meanwhile.
        std::vector<RCPtr<LControl>> siblings;
        const ChildControlList& children = parent->GetChildren();
        // The index is tested before it is lowered, so an unsigned count of 0 gives no pass and a
        // count of 3 visits 2, 1 and 0.
        for (uint32_t index = children.GetCount(); index-- > 0;)
            siblings.push_back(children.GetAt(index, kInsertionOrder));
        for (const RCPtr<LControl>& sibling : siblings) {
            auto* button = dynamic_cast<LButton*>(sibling.Get());
            if (button && button != this && button->m_radio)
                button->SetValue(0.0);
        }
    }
    return UpdateLook();
}

OVRESULT LButton::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    const int32_t wentOn = conditions->WentOn();
    const int32_t wentOff = conditions->WentOff();
    // Must come before the UpdateLook at the end, which would otherwise return early and leave the
    // pressed look on a disabled button.
    if (wentOff & kEnabled)
        DropSimulatedClick();
    if (m_autoRepeat && (wentOn & kHover)) {
        // Time spent with the pointer off the button does not count.
        m_repeat.Resume(GetApplicationServices().GetElapsedSeconds());
    } else if (wentOn & kLeftPressed) {
        // The m_repeating test keeps a second press from restarting a run. The clock starts before
        // the first step is sent, so time spent in listeners counts towards the next one.
        if (m_autoRepeat && IsEnabled(true) && !m_repeating) {
            const bool wasParticipating = TakesIdlePart();
            m_repeating = true;
            FollowIdleParticipation(wasParticipating);
            m_repeat.Start(GetApplicationServices().GetElapsedSeconds());
            SendAutoRepeat();
        }
    } else if (wentOff & kCapture) {
        // Ending the run keeps the idle participation if a simulated click is still pending.
        if (m_autoRepeat && m_repeating) {
            const bool wasParticipating = TakesIdlePart();
            m_repeating = false;
            FollowIdleParticipation(wasParticipating);
        }
    }
    return UpdateLook();
}

OVRESULT LButton::SetEnabled(bool enabled) {
    const OVRESULT result = LControl::SetEnabled(enabled);
    // Runs even when the base reports a failure, so the look follows whatever state the base left.
    UpdateLook();
    return result;
}

OVRESULT LButton::OnBeforeLeftClick(const RCPtr<LMouseButtonParam>&) {
    // A check box goes from 1.0 to 0.0 and from anything under 0.5 to 1.0. A radio gets 1.0 each
    // time, so clicking it again can't turn it off.
    if (m_autoValueSet)
        SetValue(!m_radio && GetValue() >= 0.5 ? 0.0 : 1.0);
    return S_OK;
}

bool LButton::ContainsPoint(const PointT<int32_t>& point) const {
    return !m_passive && LControl::ContainsPoint(point);
}

int32_t LButton::OnKey(const RCPtr<LKeyParam>& key) {
    if (!key || key->key.keyWord != kEnterKey)
        return 1;
    SimulateClick();
    return 0;
}

OVRESULT LButton::OnIdle() {
    if (!IsEnabled(true))
        return S_OK;
    const RCPtr<LControl> self(this);
    // The slack lets an idle pass that comes a trifle before 0.15 s complete the click instead of
    // waiting for the next pass.
    if (m_simulating && GetApplicationServices().GetElapsedSeconds() - m_simulatedPressStart >=
                            kSimulatedPressTime - PressRepeat::kClockSlack)
        CompleteSimulatedClick();
    // Read after the click above, whose listeners may have ended the run. With the pointer off the
    // button no step is sent; the run goes on when hover returns.
    if (m_repeating && m_pointerOver && m_repeat.Due(GetApplicationServices().GetElapsedSeconds()))
        SendAutoRepeat();
    return S_OK;
}

void LButton::SendAutoRepeat() {
    SendNotification(NID_BUTTON_AUTOREPEAT);
}

// Acts just on a change between none and some: starting a simulated click during a repeat run goes
// from true to true and calls neither, so begin and end stay paired.
void LButton::FollowIdleParticipation(bool wasParticipating) {
    if (!wasParticipating && TakesIdlePart())
        BeginIdleProcessing();
    else if (wasParticipating && !TakesIdlePart())
        EndIdleProcessing();
}

void LButton::Receive(const RCPtr<LNotificationDistributor>& sender,
                      const RCPtr<LNotification>& notification) {
    // The button's own handler gets the first offer; what it doesn't take goes to the base.
    if (!OfferToClassHandler(*this, m_buttonHandler, sender, notification))
        LControl::Receive(sender, notification);
}

int32_t LButton::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    // The entry is dropped here as well as in the base, since the button's handler keeps its own
    // registrations.
    ForgetClassHandlerEntry(m_buttonHandler, sender, id);
    return LControl::Unsubscribe(sender, id);
}

void LButton::SetAutoRepeat(bool autoRepeat) {
    m_autoRepeat = autoRepeat;
}

void LButton::SetKeepPressedLook(bool keepPressedLook) {
    m_keepPressedLook = keepPressedLook;
}

void LButton::SetPassive(bool passive) {
    m_passive = passive;
}

} // namespace OV
