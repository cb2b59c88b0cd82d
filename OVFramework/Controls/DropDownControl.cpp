/*
 * Opens and closes a drop-down on presses and focus changes, leaving the showing itself to the
 * subclass. The difficulty is a press on the open control, which first closes it through SetFocus
 * and would then open it again. SetFocus notes the closing, OnOwnMouseDown ties it to the press,
 * and OnConditionsChanged uses that note up instead of opening; the code relies on this order.
 */
#include "OVFramework/Controls/DropDownControl.h"

#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Utilities/Graphics/Rounding.h"

namespace OV {

namespace {

// The focus and pointer looks add up, 1 + 2 giving 3 for both; the open look adds 1 for the
// pointer.
constexpr int32_t kDropDownFocusedLook = 1;
constexpr int32_t kDropDownPointerOverLook = 2;
constexpr int32_t kDropDownOpenLook = 4;
constexpr int32_t kDropDownDisabledLook = 6;

} // namespace

OVRESULT LDropDownControl::SetFocus(bool forward) {
    const RCPtr<LDropDownControl> self(this);
    const OVRESULT result = LControl::SetFocus(forward);
    if (IsDroppedDown()) {
        ShowDropDown(false);
        m_closedByFocus = true;
    } else {
        // Each focus request rewrites the flag, so a press that finds the drop-down closed opens
        // it as usual.
        m_closedByFocus = false;
    }
    return result;
}

OVRESULT LDropDownControl::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    const OVRESULT result = LControl::OnConditionsChanged(conditions);
    if (conditions && (conditions->WentOn() & kLeftPressed)) {
        // Holds for a single press: the one that closed the drop-down clears it, and the next one
        // opens again.
        if (m_closingPress)
            m_closingPress = false;
        else
            ShowDropDown(true);
    }
    return result;
}

OVRESULT LDropDownControl::Initialize() {
    const OVRESULT result = LControl::Initialize();
    m_dropDownHandler = LNotificationHandler<LDropDownControl>::Create(this);
    const OVRESULT subscribed = m_dropDownHandler->RegisterHandler(
        &LDropDownControl::OnOwnMouseDown, RCPtr<LDropDownControl>(this), NID_MOUSE_DOWN);
    // A failed subscription outweighs the base result, since closing by a press depends on it.
    return Failed(subscribed) ? subscribed : result;
}

int LDropDownControl::OnOwnMouseDown(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    if (m_closedByFocus)
        m_closingPress = true;
    // Zero leaves the notification untaken, so the base class still receives it.
    return 0;
}

int32_t LDropDownControl::ChooseDropDownLook() const {
    const bool pointerOver = (ComputeConditions() & kPointerOver) != 0;
    if (!IsEnabled(true))
        return kDropDownDisabledLook;
    if (IsDroppedDown())
        return kDropDownOpenLook + (pointerOver ? 1 : 0);
    return (HasFocus() || ContainsFocus() ? kDropDownFocusedLook : 0) +
           (pointerOver ? kDropDownPointerOverLook : 0);
}

void LDropDownControl::KeepDropDownInsideWindow(LControl& dropDown) {
    const RCPtr<LRootWindow>& window = GetRootWindowRef();
    const RCPtr<LControlDescriptor>& descriptor = dropDown.GetDescriptor();
    const RCPtr<LLayoutDescriptor> layout = dropDown.GetLayout();
    if (!window || !descriptor || !descriptor->GetLayout() || !layout)
        return;
    LLayoutDescriptor::PositionRule position = layout->xPosition;
    // Starts again from the skin's offset, so that shifts from earlier openings do not add up. The
    // rules must be applied before the position is measured.
    position.absolute = descriptor->GetLayout()->xPosition.absolute;
    dropDown.SetAxisLayoutRules(0, position, layout->xSize, layout->xDocked);
    const PointT<double> at = dropDown.GetPositionInRoot();
    const RectT<double>& rect = dropDown.GetRect();
    const double inside = window->KeepInsideClientArea({at.x, at.y, rect.width, rect.height}).x;
    if (inside == at.x)
        return;
    // In a client area 800 wide, a drop-down at 700 with width 150 belongs at 650, so a skin
    // offset of 10 becomes -40.
    position.absolute += inside - at.x;
    dropDown.SetAxisLayoutRules(0, position, layout->xSize, layout->xDocked);
}

void LDropDownControl::HandPressTo(LControl& dropDown) {
    // A drop-down opened without a held press has nothing to take over.
    if (!m_leftPressed)
        return;
    const RectT<double>& rect = GetRect();
    // The press point shares the coordinates of the control's rectangle, so its corner is
    // subtracted first. The mapping depends on where the drop-down lies, so place it before this
    // call.
    const PointT<double> at =
        dropDown.MapPointToControl(*this, {m_pressPoint.x - rect.x, m_pressPoint.y - rect.y});
    dropDown.BeginButtonCapture(LMouseButtonParam::kLeft, RoundToLong(at.x), RoundToLong(at.y));
}

int32_t LDropDownControl::OnFocusLost() {
    const RCPtr<LDropDownControl> self(this);
    // Also called when nothing is open, so a subclass must accept closing twice.
    ShowDropDown(false);
    return LControl::OnFocusLost();
}

void LDropDownControl::Receive(const RCPtr<LNotificationDistributor>& sender,
                               const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_dropDownHandler, sender, notification))
        LControl::Receive(sender, notification);
}

int32_t LDropDownControl::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_dropDownHandler, sender, id);
    return LControl::Unsubscribe(sender, id);
}

} // namespace OV
