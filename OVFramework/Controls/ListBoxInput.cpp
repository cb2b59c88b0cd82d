/*
 * Turns presses, moves, releases and keys into selection, scrolling and activation of list items.
 * A press arrives as a notification from an item control, is moved into the list's coordinates and
 * resolved to an item index before the selection changes. Arrow keys step from m_caret, Enter
 * activates the caret item, and paging keys are handed to the scroll bars. In drop-down mode
 * hovering and captured drags also select, and a release activates an item or may hide the list.
 */
#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/Controls/DropDownControl.h"
#include "OVFramework/Controls/ListBox.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/System/KeyCode.h"
#include "OVFramework/Utilities/Graphics/Rounding.h"
#include "Platform/Window/VirtualKeys.h"

namespace OV {

namespace {

constexpr uint32_t kUp = KeyCode::Pressed(Platform::Window::VK_UP);
constexpr uint32_t kShiftUp = KeyCode::Pressed(Platform::Window::VK_UP, KeyCode::kShift);
constexpr uint32_t kDown = KeyCode::Pressed(Platform::Window::VK_DOWN);
constexpr uint32_t kShiftDown = KeyCode::Pressed(Platform::Window::VK_DOWN, KeyCode::kShift);
constexpr uint32_t kLeft = KeyCode::Pressed(Platform::Window::VK_LEFT);
constexpr uint32_t kRight = KeyCode::Pressed(Platform::Window::VK_RIGHT);
constexpr uint32_t kPageUp = KeyCode::Pressed(Platform::Window::VK_PRIOR);
constexpr uint32_t kPageDown = KeyCode::Pressed(Platform::Window::VK_NEXT);
constexpr uint32_t kHome = KeyCode::Pressed(Platform::Window::VK_HOME);
constexpr uint32_t kEnd = KeyCode::Pressed(Platform::Window::VK_END);
constexpr uint32_t kEnter = KeyCode::Pressed(Platform::Window::VK_RETURN);

} // namespace

// An index out of range or an unselectable item is ignored. The hook runs first and a drop-down
// list is hidden before the notification goes out; the parent is looked up only then, so a list
// without one by that point sends nothing.
void LListBox::ActivateItem(int32_t index) {
    if (index < 0 || index >= GetItemCount() || !IsItemSelectable(index))
        return;
    // The counted reference keeps the list alive to the end of the method, even if the hook or a
    // receiver drops the last other one.
    const RCPtr<LControl> self(this);
    OnItemActivated();
    if (m_dropDown)
        SetVisible(false);
    if (GetParent())
        SendNotification(NID_ITEM_ACTIVATED);
}

int LListBox::OnItemMouseDown(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification) {
    const RCPtr<LListBoxItem> item = DynamicRCPtrCast<LListBoxItem>(RCPtr<LRefCountedObject>(sender.Get()));
    auto* press = notification ? dynamic_cast<LMouseButtonParam*>(notification->GetData().Get()) : nullptr;
    if (!item || !press || press->button != LMouseButtonParam::kLeft)
        return 0;
    // The press is relative to the item control. For an item at y 140 in a list scrolled by 100, a
    // press at 5 becomes 45.
    const PointT<int32_t> point{press->x + RoundToLong(item->GetRect().x - GetScrollOffset().x),
                                press->y + RoundToLong(item->GetRect().y - GetScrollOffset().y)};
    OnItemClicked(item, LMouseButtonParam::Create(press->button, point, press->modifiers, press->doubleClick,
                                                  press->heldButtons));
    return 0;
}

OVRESULT LListBox::OnItemClicked(const RCPtr<LListBoxItem>& item, const RCPtr<LMouseButtonParam>& param) {
    const int32_t index = GetItemIndexOfControl(item.Get());
    if (index < 0 || !param)
        return S_OK;
    const RCPtr<LControl> self(this);
    const bool ctrl = (param->modifiers & KeyCode::kCtrlFlag) != 0;
    const bool shift = (param->modifiers & KeyCode::kShiftFlag) != 0;
    if (!m_multipleSelection) {
        SelectRange(index, index, true);
    } else if (m_selectionMode != 1 || (ctrl && !shift)) {
        // A mode other than 1 toggles on every click, whatever the modifiers; mode 1 toggles only
        // with Ctrl and no Shift.
        ToggleItem(index);
    } else if (!ctrl && !shift) {
        SelectRange(index, index, true);
    } else if (shift && !ctrl) {
        m_caret = index;
        SelectRange(m_anchor, index, true);
    } else {
        m_anchor = m_caret = index;
        SelectRange(index, index, false);
    }
    if (param->doubleClick)
        SendNotification(NID_ITEM_DOUBLE_CLICKED);
    return S_OK;
}

// The state is read from the item control's value, not from the record, so an item that no control
// shows takes the deselect branch.
void LListBox::ToggleItem(int32_t index) {
    const RCPtr<LListBoxItem> item = GetItemControl(GetItemControlIndex(index));
    if (item && item->GetValue() < 0.5)
        SelectRange(index, index, false);
    else
        DeselectItem(index);
}

// The search includes the starting index, so OnKey passes the caret's neighbour. With a caret of
// -1, Down starts at 0 and Up at -2, which ends at once with -1. The step must not be 0, or an
// unselectable item would be tested forever.
int32_t LListBox::FindSelectable(int32_t from, int32_t step) const {
    for (int32_t index = from; index >= 0 && index < GetItemCount(); index += step) {
        if (IsItemSelectable(index))
            return index;
    }
    return -1;
}

bool LListBox::PassKeyToBar(int32_t axis, const RCPtr<LKeyParam>& key) {
    const RCPtr<LScrollbar>& bar = GetScrollBar(axis);
    if (!bar)
        return false;
    const RCPtr<LControl> self(this);
    const RCPtr<LSiblingKeyParam> sibling(new LSiblingKeyParam(key->key, self));
    RCPtr<LNotification> notification;
    if (LNotification::Create(notification, NID_SIBLING_KEY, sibling))
        bar->Receive(self, notification);
    return true;
}

// Returns 0 for a key the list takes, even when it changes nothing, such as Down on the last item,
// and 1 for other keys or a null one.
int32_t LListBox::OnKey(const RCPtr<LKeyParam>& key) {
    if (!key)
        return 1;
    const RCPtr<LControl> self(this);
    const uint32_t word = key->key.keyWord;
    const bool shift = word == kShiftUp || word == kShiftDown;
    if (word == kUp || word == kShiftUp || word == kDown || word == kShiftDown) {
        const bool up = word == kUp || word == kShiftUp;
        const int32_t item = up ? FindSelectable(m_caret - 1, -1) : FindSelectable(m_caret + 1, 1);
        if (item < 0)
            return 0;
        if (!shift || !m_multipleSelection)
            SelectRange(item, -1, true);
        else
            SelectRange(m_anchor, item, false);
        return 0;
    }
    if (word == kLeft || word == kRight) {
        PassKeyToBar(kHorizontal, key);
        return 0;
    }
    if (word == kPageUp || word == kPageDown) {
        PassKeyToBar(kVertical, key);
        return 0;
    }
    if (word == kHome || word == kEnd) {
        PassKeyToBar(kHorizontal, key);
        PassKeyToBar(kVertical, key);
        return 0;
    }
    if (word == kEnter) {
        if (m_caret >= 0)
            ActivateItem(m_caret);
        return 0;
    }
    return 1;
}

void LListBox::RelayItemConditions(const RCPtr<LNotificationDistributor>& sender,
                                   const RCPtr<LNotification>& notification, NotificationID id) {
    auto* item = dynamic_cast<LListBoxItem*>(sender.Get());
    auto* conditions =
        notification ? dynamic_cast<LConditionsParam*>(notification->GetData().Get()) : nullptr;
    if (!item || !conditions || !item->IsEnabled(true))
        return;
    const RCPtr<LControl> self(this);
    const int32_t index = GetItemIndexOfControl(item);
    // WentOn limits this to the moment hover begins. The index was found before the selection; the
    // look index and pointer state are read after it, so they reflect its effect.
    if (id == NID_ITEM_HOVER_CONDITION_CHANGE && m_dropDown && index >= 0 && (conditions->WentOn() & kHover))
        SelectRange(index, -1, true);
    const RCPtr<LItemConditionsParam> param(new LItemConditionsParam());
    param->oldConditions = conditions->oldConditions;
    param->newConditions = conditions->newConditions;
    param->pressX = conditions->pressX;
    param->pressY = conditions->pressY;
    param->itemIndex = index;
    param->lookIndex = item->GetActiveLookIndex();
    param->pointerOver = (item->ComputeConditions() & kPointerOver) != 0;
    SendNotification(id, param);
}

int LListBox::OnItemHoverConditionChange(RCPtr<LNotificationDistributor> sender,
                                         RCPtr<LNotification> notification) {
    RelayItemConditions(sender, notification, NID_ITEM_HOVER_CONDITION_CHANGE);
    return 0;
}

int LListBox::OnItemLeftDragConditionChange(RCPtr<LNotificationDistributor> sender,
                                            RCPtr<LNotification> notification) {
    RelayItemConditions(sender, notification, NID_ITEM_LEFT_DRAG_CONDITION_CHANGE);
    return 0;
}

OVRESULT LListBox::OnMouseMoved(const RCPtr<LPointWithModifiersParam>& param) {
    const int32_t conditions = ComputeConditions();
    if (!m_dropDown || !param || (conditions & (kCapture | kLeftDrag)) != (kCapture | kLeftDrag))
        return S_OK;
    const RCPtr<LControl> self(this);
    const int32_t index = GetItemIndexAtPoint({param->x, param->y});
    // Over an unselectable item neither branch runs and the selection stays; only a point on no
    // item clears it.
    if (index >= 0 && IsItemSelectable(index))
        SelectRange(index, -1, true);
    else if (index < 0)
        DeselectAll();
    return S_OK;
}

bool LListBox::IsDropDownOwner() const {
    return dynamic_cast<const LDropDownControl*>(GetParent().Get()) != nullptr;
}

OVRESULT LListBox::OnLeftButtonUp(const RCPtr<LMouseButtonParam>& param) {
    if (!m_dropDown || !param)
        return S_OK;
    const RCPtr<LControl> self(this);
    const int32_t index = GetItemIndexAtPoint({param->x, param->y});
    if (index >= 0 && GetParent())
        ActivateItem(index);
    else if (IsDropDownOwner()) {
        const LControl& parent = *GetParent();
        const RectT<double> client = GetClientRect(-1);
        // The release is moved from the list's client area into the parent's coordinates. With the
        // list at y 20, a client offset of 1, no parent scrolling and a parent 20 high, a release
        // at 3 gives 24 and hides the list, while -10 gives 11 and, if x is inside too, leaves it
        // open.
        const double x = GetRect().x - parent.GetScrollOffset().x + RoundToLong(client.x) + param->x;
        const double y = GetRect().y - parent.GetScrollOffset().y + RoundToLong(client.y) + param->y;
        if (x < 0 || y < 0 || x >= parent.GetRect().width || y >= parent.GetRect().height)
            SetVisible(false);
    }
    return S_OK;
}

} // namespace OV
