/*
 * Shows a menu description as rows of a list box and manages the chain of popups that rows with
 * sub-items open. A menu comes in through SetMenu, from the string table, or from a row of the
 * parent popup; BuildItemHotKeys then fills in missing key texts, and LayoutMenu counts
 * separators, measures, sizes the popup and binds the rows. Each level is a child control of the
 * one above, so the chain runs down through m_openSubPopup and up through GetParentPopup. Item
 * states live in the held menu and are copied to the list and its controls. Methods that may close
 * or replace controls hold a counted reference to the popup until they return.
 */
#include "OVFramework/Controls/PopupMenu.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Controls/Label.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/System/KeyCodeText.h"
#include "OVFramework/Utilities/Graphics/Rounding.h"

#include <algorithm>
#include <utility>

namespace OV {

namespace {

constexpr char16_t kSubmenuName[] = u"submenu";
// The label is looked up by name in each item control. A description without such a child is
// allowed: every user tests for null, and the rows then show no key text.
constexpr char16_t kHotKeyLabelName[] = u"hotKeyLabel";
// Between an item's text and its hot-key text.
constexpr int32_t kTextGap = 20;
// Check box looks of a checked item under the pointer and elsewhere, and of an unchecked one.
constexpr int32_t kCheckedHotLook = 8;
constexpr int32_t kCheckedLook = 7;

// The text of the first key bound to the command in the keys, if any.
bool FindKeyText(const RCPtr<LGlobalHotKeyManager>& keys, const char16_t* command, WString& text) {
    KeyCode code;
    // A missing key table and an unbound command both leave text untouched, so a caller can try
    // one table after another with the same string.
    if (!keys || !keys->LookUpFirstKeyCode(command, code))
        return false;
    text = KeyCodeToText(code);
    return true;
}

} // namespace

OVRESULT LPopupMenu::Initialize() {
    if (LCheckedListBox::Initialize() < 0)
        return E_FAIL;
    m_popupHandler = LNotificationHandler<LPopupMenu>::Create(this);
    // The item controls made so far were made before the handler.
    for (int32_t k = 0; k < GetItemControlCount(); ++k)
        m_popupHandler->RegisterHandler(&LPopupMenu::OnItemHoverConditionChange, GetItemControl(k),
                                        NID_HOVER_CONDITION_CHANGE);
    ApplySizeLimits();
    SetFocusScope(true);
    SetDropDownMode(true);
    SetCheckBoxesPassive(true);
    // Having no string table is no failure: S_FALSE is not negative, and the popup stays without a
    // menu until SetMenu or ShowSubmenuOf gives it one.
    return LoadMenuFromStringTable();
}

OVRESULT LPopupMenu::LayoutParts() {
    // A sub-popup is a child of the popup that opened it but lies beside it, outside its
    // rectangle, where clipping to the parent would cut it off.
    SetClipToParent(false);
    SetVisible(false);
    ApplySizeLimits();
    return S_OK;
}

OVRESULT LPopupMenu::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    const OVRESULT result = LCheckedListBox::ApplyDescriptor(descriptor);
    // Before the first menu there is nothing to lay out. With one, a new description may change
    // the fonts and sizes that the widths and the separator height were measured from, so all of
    // it is measured again. The result stays that of the base call, whatever LayoutMenu returns.
    if (result >= 0 && m_menu) {
        DeselectAll();
        LayoutMenu();
    }
    return result;
}

OVRESULT LPopupMenu::AddItemControl() {
    // A new item control hands back the focus it took as it joined: no request to close.
    const bool returning = std::exchange(m_focusReturning, true);
    const OVRESULT result = LCheckedListBox::AddItemControl();
    // The earlier value goes back, not plain false: CloseSubmenu leaves the flag raised, and
    // adding an item control must not clear it.
    m_focusReturning = returning;
    const RCPtr<LListBoxItem> item = GetItemControl(GetItemControlCount() - 1);
    if (result < 0 || !item)
        return result;
    // Still null while the base's Initialize makes the first controls. Initialize registers those
    // itself, so no control is registered twice.
    if (m_popupHandler)
        m_popupHandler->RegisterHandler(&LPopupMenu::OnItemHoverConditionChange, item,
                                        NID_HOVER_CONDITION_CHANGE);
    // The label shows its text through its first look, which nothing else chooses for a control made now.
    if (const RCPtr<LLabel> hotKeyLabel = GetHotKeyLabel(item);
        hotKeyLabel && hotKeyLabel->GetActiveLookIndex() < 0)
        hotKeyLabel->SelectLook(0);
    return result;
}

OVRESULT LPopupMenu::UpdateItemControl(int32_t index) {
    if (m_itemUpdatesDeferred)
        return S_OK;
    // Item controls exist for the rows on show, not for the whole menu. With top row 5, row 7 is
    // shown by control 2; a row without a control gives 1 and changes nothing.
    const int32_t k = index - GetTopIndex();
    const RCPtr<LMenuListBoxItem> item = GetMenuItemControl(k);
    if (!item)
        return 1;
    const RCPtr<LLabel> hotKeyLabel = GetHotKeyLabel(item);
    const RCPtr<LMenuItemDescriptor> menuItem = GetMenuItem(index);
    // Read before SetSeparator below overwrites it; the comparison at the end needs the kind the
    // control had for its previous row.
    const bool wasSeparator = item->IsSeparator();
    if (menuItem) {
        if (hotKeyLabel)
            hotKeyLabel->SetValueFromText(menuItem->GetHotKeyText());
        item->SetSeparator(menuItem->IsSeparator());
    } else {
        if (hotKeyLabel)
            hotKeyLabel->SetValueFromText(WString());
        item->SetEnabled(false);
        item->SelectItemLook(0, true);
    }
    // Whatever the base update sets, the enabled state, look and check mark of a menu row are set
    // after it and have the last word.
    const OVRESULT result = LCheckedListBox::UpdateItemControl(index);
    int32_t checkLook = 0;
    if (menuItem) {
        item->SetEnabled(menuItem->IsEnabled());
        // A look chosen from outside (a window's first looks) would keep a separator at an item's height.
        item->UpdateLook();
        // The look follows the pointer as it is at this call, so a checked row needs another
        // update when the pointer enters or leaves it.
        if (menuItem->IsChecked())
            checkLook = (item->ComputeConditions() & kPointerOver) ? kCheckedHotLook : kCheckedLook;
    }
    item->SelectCheckBoxLook(checkLook, true);
    // The hot-key text takes the colour of the item's text. As the label's main part that colour would
    // fill the whole label over its text.
    const RCPtr<LLook>& look = item->GetLook(-1);
    const RCPtr<LLook> labelLook = hotKeyLabel ? hotKeyLabel->GetLook(-1) : RCPtr<LLook>();
    if (labelLook && look && look->GetTextForegroundPart())
        labelLook->SetTextForegroundPart(look->GetTextForegroundPart());
    // Bound to a row of the other kind, the control takes that row's height.
    if (item->IsSeparator() != wasSeparator)
        item->ApplyLayout();
    return result;
}

int32_t LPopupMenu::GetContentHeight() const {
    // With 10 rows, 2 of them separators 6 high, and items 20 high: 2 * 6 + 8 * 20 = 172.
    return m_separatorCount * m_separatorHeight + (GetItemCount() - m_separatorCount) * GetItemHeight();
}

int32_t LPopupMenu::GetRowHeight(int32_t index) const {
    return GetItem(index).separator ? m_separatorHeight : GetItemHeight();
}

int32_t LPopupMenu::GetScrollHeight() const {
    const double visible = GetClientRect(-1).height;
    if (GetItemCount() == 0 || GetContentHeight() <= visible)
        return GetContentHeight();
    // Take 172 of content, 100 visible, items 20 high and a last page that starts at row 5: the
    // result is 5 * 20 + 100 = 200. That leaves 100 to scroll, exactly five steps of 20. The true
    // height would leave only 72, and the last rows could not be reached in whole steps.
    return GetFirstRowEndingAt(GetItemCount() - 1, visible) * GetItemHeight() + static_cast<int32_t>(visible);
}

bool LPopupMenu::IsItemSelectable(int32_t index) const {
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(index);
    return item && item->IsEnabled() && !item->IsSeparator();
}

int32_t LPopupMenu::MeasureItemWidth(int32_t index) const {
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(index);
    // The last item control lends its fonts to every row, so rows scrolled out of view can be
    // measured too.
    const RCPtr<LListBoxItem> pattern = GetItemControl(GetItemControlCount() - 1);
    const RCPtr<LMeasurementRenderer> renderer = GetApplicationServices().GetMeasurementRenderer();
    if (!item || !pattern || !renderer)
        return 0;
    float width = renderer->MeasureText(item->GetText(), pattern->GetFont()).width;
    if (const RCPtr<LLabel> hotKeyLabel = GetHotKeyLabel(pattern))
        width += renderer->MeasureText(item->GetHotKeyText(), hotKeyLabel->GetFont()).width;
    // The two widths are rounded once, as a sum: 62.4 + 30.2 gives 93, to which the room around
    // the texts is added. That room must have been measured by LayoutMenu first; while it is -1
    // the result is meaningless.
    return static_cast<int32_t>(RoundHalfAwayFromZero(width)) + m_extraItemWidth;
}

OVRESULT LPopupMenu::SetMenu(const RCPtr<LMenuDescriptor>& menu) {
    if (!menu)
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    // The open sub-popup shows an item of the old menu, so it goes before the menu is replaced.
    CloseSubmenu();
    // Key texts, check marks and labels are later written into the held menu, so the popup works
    // on a copy and not on the caller's object.
    m_menu = menu->Clone();
    BuildItemHotKeys(m_menu);
    return LayoutMenu();
}

OVRESULT LPopupMenu::SetOwner(const RCPtr<LNotificationReceiver>& owner) {
    if (!owner)
        return E_INVALIDARG;
    if (m_owner)
        return E_FAIL;
    m_owner = owner;
    // The new owner may bring its own key tables. Only items still without a text are looked up; a
    // text found earlier stays. New texts can widen the rows, hence the layout.
    if (m_menu) {
        BuildItemHotKeys(m_menu);
        LayoutMenu();
    }
    return S_OK;
}

RCPtr<LNotificationReceiver> LPopupMenu::GetOwner() const {
    if (m_owner)
        return m_owner;
    // From a sub-popup the walk passes the popups above it and ends at the control that hosts the
    // top one. An owner set on one of those popups is not consulted here, which is why OpenSubmenu
    // hands it down.
    for (LControl* control = GetParent().Get(); control; control = control->GetParent().Get()) {
        if (!dynamic_cast<LPopupMenu*>(control))
            return RCPtr<LNotificationReceiver>(control);
    }
    return RCPtr<LNotificationReceiver>();
}

RCPtr<LMenuItemUpdater> LPopupMenu::GetMenuItemUpdater() {
    if (!m_menuItemUpdater) {
        // An owner that is not a control, or none, leaves the member null, and the search is
        // repeated at the next call.
        if (auto* owner = dynamic_cast<LControl*>(GetOwner().Get()))
            m_menuItemUpdater = owner->GetMenuItemUpdater();
    }
    return m_menuItemUpdater;
}

RCPtr<LPopupMenu> LPopupMenu::GetParentPopup() const {
    return DynamicRCPtrCast<LPopupMenu>(GetParent());
}

RCPtr<LMenuItemDescriptor> LPopupMenu::GetMenuItem(int32_t index) const {
    // The bound is the list's count, which LayoutMenu sets to the menu's, so a row index is also
    // the index in the menu.
    if (!m_menu || index < 0 || index >= GetItemCount())
        return RCPtr<LMenuItemDescriptor>();
    return m_menu->GetItem(static_cast<uint32_t>(index));
}

bool LPopupMenu::HasSubItems(int32_t index) const {
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(index);
    return item && item->GetItemCount() > 0;
}

RCPtr<LMenuListBoxItem> LPopupMenu::GetMenuItemControl(int32_t position) const {
    return DynamicRCPtrCast<LMenuListBoxItem>(GetItemControl(position));
}

RCPtr<LLabel> LPopupMenu::GetHotKeyLabel(const RCPtr<LControl>& itemControl) {
    return itemControl ? DynamicRCPtrCast<LLabel>(itemControl->FindChildByName(kHotKeyLabelName))
                       : RCPtr<LLabel>();
}

void LPopupMenu::ApplySizeLimits() {
    const RCPtr<LLayoutDescriptor> skin = GetDescriptor() ? GetDescriptor()->GetLayout() : nullptr;
    if (skin && GetLayout()) {
        for (int32_t axis = 0; axis < 2; ++axis) {
            LLayoutDescriptor::SizeLimitRule skinMinimum;
            LLayoutDescriptor::SizeLimitRule skinMaximum;
            // The description is asked, not the live layout, because this method writes the live
            // limits: on a second call its own minimum would look like one the skin had set.
            skin->GetSizeLimitSpecs(axis, skinMinimum, skinMaximum);
            if (skinMinimum.absolute != 0 && skinMaximum.absolute != 0)
                continue;
            LLayoutDescriptor::SizeLimitRule minimum;
            LLayoutDescriptor::SizeLimitRule maximum;
            GetLayout()->GetSizeLimitSpecs(axis, minimum, maximum);
            // Never narrower than the skin draws it, never lower than one item.
            if (skinMinimum.absolute == 0)
                minimum.absolute = axis == 0 ? GetRect().width : GetItemHeight();
            SetSizeLimitRules(axis, minimum, maximum);
        }
    }
    // The room is taken from where the check box and hot-key label lie, which a new layout can
    // move; a negative value makes the next LayoutMenu measure it again.
    m_extraItemWidth = -1;
}

OVRESULT LPopupMenu::LayoutMenu() {
    if (!m_menu)
        return S_OK;
    const RCPtr<LControl> self(this);
    const auto count = static_cast<int32_t>(m_menu->GetItemCount());
    // GetContentHeight takes this count off the number of items, so it must fit the new menu
    // before any height is worked out.
    m_separatorCount = 0;
    for (int32_t index = 0; index < count; ++index)
        m_separatorCount += m_menu->GetItem(static_cast<uint32_t>(index))->IsSeparator() ? 1 : 0;
    // Bounded before the items come: the pool of item controls covers what shows, which a popup as tall as
    // all its items would make one per item.
    BoundHeightToWindow();
    SetItemCount(count);
    const RCPtr<LMenuListBoxItem> pattern = GetMenuItemControl(GetItemControlCount() - 1);
    if (!pattern)
        return 1;
    if (m_extraItemWidth < 0) {
        const RCPtr<LButton> checkBox = pattern->GetCheckBox();
        const RCPtr<LLabel> hotKeyLabel = GetHotKeyLabel(pattern);
        // Room left of the texts ends at the check box's right edge, room right of them starts at
        // the label's right edge. A check box at 4 that is 16 wide gives 20, a label ending at 190
        // in an item 200 wide gives 10, and with the gap of 20 the extra width is 50.
        const int32_t left =
            checkBox ? static_cast<int32_t>(checkBox->GetRect().x + checkBox->GetRect().width) : 0;
        const int32_t right =
            hotKeyLabel ? static_cast<int32_t>(pattern->GetRect().width -
                                               (hotKeyLabel->GetRect().x + hotKeyLabel->GetRect().width))
                        : 0;
        m_extraItemWidth = left + right + kTextGap;
    }
    // The last item control briefly plays a separator, so that the real layout tells the height of
    // a separator's row.
    pattern->SetSeparator(true);
    pattern->SetValueFromText(WString());
    pattern->UpdateLook();
    pattern->ApplyLayout();
    m_separatorHeight = static_cast<int32_t>(pattern->GetRect().height);
    pattern->SetSeparator(false);

    m_itemUpdatesDeferred = true;
    for (int32_t index = 0; index < count; ++index) {
        const RCPtr<LMenuItemDescriptor> item = m_menu->GetItem(static_cast<uint32_t>(index));
        SetItem(index, item, 0.0, item->GetItemCount() > 0, item->IsSeparator());
        SetItemChecked(index, item->IsChecked());
        SetItemSeparator(index, item->IsSeparator());
    }
    // Must drop before the next loop, or UpdateItemControl would return at once and leave the
    // controls on their old rows.
    m_itemUpdatesDeferred = false;
    int32_t widest = 0;
    for (int32_t index = 0; index < count; ++index) {
        if (const RCPtr<LListBoxItem> control = GetItemControl(GetItemControlIndex(index))) {
            UpdateItemControl(index);
            // Laid out in any case: the control used for measuring is back to a plain item by its
            // flag but still has a separator's height, and UpdateItemControl sees no change of
            // kind there.
            control->ApplyLayout();
        }
        // Rows without a control count as well, so the popup's width does not depend on which rows
        // are scrolled into view.
        widest = std::max(widest, MeasureItemWidth(index));
    }
    FitWidthToContent(static_cast<int32_t>(GetScrollBarSizes().x) + widest);
    // Items that do not fit the window scroll, over steps that depend on the height shown.
    FitHeightToContent(GetContentHeight());
    UpdateContentExtent();
    UpdateItemControlsFrom(0);
    return S_OK;
}

bool LPopupMenu::BuildItemHotKeys(const RCPtr<LMenuDescriptor>& menu) {
    const RCPtr<LNotificationReceiver> owner = GetOwner();
    // Without an owner nothing is filled in; SetOwner runs the search again once there is one.
    if (!menu || !owner)
        return false;
    auto* ownerControl = dynamic_cast<LControl*>(owner.Get());
    const RCPtr<LRootWindow> window = ownerControl ? ownerControl->GetRootWindowRef() : GetRootWindowRef();
    bool found = false;
    for (uint32_t index = 0; index < menu->GetItemCount(); ++index) {
        const RCPtr<LMenuItemDescriptor> item = menu->GetItem(index);
        if (item->GetItemCount() > 0) {
            // The recursive call stands first on purpose: after "found ||" it would be skipped as
            // soon as one item had a text, and later submenus would get none.
            found = BuildItemHotKeys(item) || found;
            continue;
        }
        // A text given by the menu or found by an earlier call stays and does not count for the
        // result, so a second run over a filled menu returns false.
        if (!item->GetHotKeyText().IsEmpty())
            continue;
        const char16_t* command = item->GetIdentifier().GetBuffer();
        WString text;
        // The first table that knows the command ends the search. If none does, text is still
        // empty, and the item stays open for a later search.
        if (!(ownerControl && FindKeyText(ownerControl->GetLocalHotKeys(), command, text)) &&
            !(window && FindKeyText(window->GetHotKeyManager(), command, text)))
            FindKeyText(GetApplicationServices().GetHotKeyManager(), command, text);
        item->SetHotKeyText(text);
        found = found || !text.IsEmpty();
    }
    return found;
}

OVRESULT LPopupMenu::LoadMenuFromStringTable() {
    const RCPtr<LStringTable> strings = GetStringTable();
    if (!strings)
        return S_FALSE;
    Array<LStringTable::Entry> entries;
    strings->GetAllStrings(entries);
    RCPtr<LMenuDescriptor> menu;
    return SetMenu(LMenuDescriptor::BuildFromItemPaths(menu, entries));
}

void LPopupMenu::UpdateItemStates() {
    const RCPtr<LMenuItemUpdater> updater = GetMenuItemUpdater();
    const RCPtr<LControl> control = updater ? updater->GetControl() : RCPtr<LControl>();
    if (!control || !m_menu)
        return;
    const RCPtr<LControl> self(this);
    // A row may become disabled below, and a disabled row must not stay selected.
    DeselectAll();
    m_readingItemStates = true;
    m_layoutAfterItemStates = false;
    for (int32_t index = GetItemCount() - 1; index >= 0; --index) {
        const RCPtr<LMenuItemDescriptor> item = GetMenuItem(index);
        if (!item || item->GetItemCount() > 0 || item->IsSeparator())
            continue;
        LMenuItemInfo information;
        // The record starts out with the item's present state. A control that leaves it alone
        // makes ApplyItemState return S_FALSE without touching the row.
        m_menu->GetItemInfo(static_cast<uint32_t>(index), information);
        control->GetMenuItemState(m_menu.Get(), index, item->GetIdentifier(), information);
        ApplyItemState(index, information);
    }
    m_readingItemStates = false;
    // Runs after the flag is down and the loop is over, so the rows are not rebuilt while they are
    // still being walked.
    if (m_layoutAfterItemStates)
        LayoutMenu();
}

OVRESULT LPopupMenu::ApplyItemState(int32_t index, const LMenuItemInfo& information) {
    const RCPtr<LMenuItemDescriptor> item = GetMenuItem(index);
    if (!item)
        return E_INVALIDARG;
    if (information.enabled == item->IsEnabled() && information.checked == item->IsChecked() &&
        information.text == item->GetText())
        return S_FALSE;
    if (!item->IsSeparator())
        item->SetEnabled(information.enabled);
    // Only command items carry a check mark. For a separator or an item with sub-items a changed
    // mark is ignored, though a changed text is still taken over.
    if (!item->IsSeparator() && item->GetItemCount() == 0) {
        item->SetChecked(information.checked);
        // The mark is kept twice, in the menu item and in the list's record; both are set here so
        // that they agree.
        SetItemChecked(index, information.checked);
    }
    if (information.text != item->GetText()) {
        item->SetText(information.text);
        if (m_readingItemStates)
            m_layoutAfterItemStates = true;
        else
            LayoutMenu();
    }
    UpdateItemControl(index);
    return S_OK;
}

OVRESULT LPopupMenu::ShowAtCursor() {
    const RCPtr<LControl> self(this);
    const RCPtr<LRootWindow> window = GetRootWindowRef();
    const RCPtr<LControl> parent = GetParent();
    if (window && parent) {
        const PointT<int32_t> pointer = window->GetCursorPosition();
        const RectT<double> place =
            window->KeepInsideClientArea({static_cast<double>(pointer.x), static_cast<double>(pointer.y),
                                          GetRect().width, GetRect().height});
        const PointT<double> origin = parent->GetPositionInRoot();
        // The place is in root coordinates, the position in the parent's. If the popup is moved to
        // 650 to fit the window and the parent starts at 100, the position is 550.
        SetPosition(0, place.x - origin.x);
        SetPosition(1, place.y - origin.y);
    }
    // Placed before it is shown, so it never appears at its old position, and shown before it
    // takes the focus.
    SetVisible(true);
    if (!HasFocus())
        SetFocus(true);
    return S_OK;
}

void LPopupMenu::SetPosition(int32_t axis, double position) {
    const RCPtr<LControl>& parent = GetParent();
    if (!parent || !GetLayout())
        return;
    LLayoutDescriptor::PositionRule rule;
    LLayoutDescriptor::SizeRule size;
    bool docked = false;
    // Size rule and docking are read only to be written back unchanged; the position rule alone is
    // replaced, by a plain distance with no anchor or relative part.
    GetLayout()->GetAxisSpecs(axis, rule, size, docked);
    rule.anchor = 0;
    rule.reference = LLayoutDescriptor::kPositionFrame0;
    rule.referenceName = WString();
    rule.relative = 0;
    // The rule counts from the parent's corner before its scrolling, which an undocked axis undoes.
    const PointT<double>& scroll = parent->GetScrollOffset();
    // For position 50 and a scroll offset of 30, an undocked axis stores 80 and a docked one 50.
    rule.absolute = position + (docked ? 0 : axis == 0 ? scroll.x : scroll.y);
    SetAxisLayoutRules(axis, rule, size, docked);
}

OVRESULT LPopupMenu::OpenSubmenu(int32_t index) {
    if (!HasSubItems(index))
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    CloseSubmenu();
    const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory();
    if (!factory || !GetDescriptor() || !GetDescriptor()->GetLayout())
        return E_FAIL;
    // Attaching the copy closes the sub-popup still waiting for its deferred close, whose name it takes.
    RCPtr<LControlDescriptor> descriptor;
    // The layout is copied because the sub-popup gets its own position and size, which must not
    // change the description of this popup.
    factory->CloneControlDescriptor(descriptor, GetDescriptor(), GetDescriptor()->GetLayout()->Copy(),
                                    kSubmenuName);
    RCPtr<LControl> created;
    const bool returning = std::exchange(m_focusReturning, true);
    factory->CreateControl(created, descriptor, self);
    m_focusReturning = returning;
    const RCPtr<LPopupMenu> subPopup = DynamicRCPtrCast<LPopupMenu>(created);
    // The factory may give back nothing, another kind of control, or one that did not join this
    // popup. A stray control is closed here, and no submenu counts as open.
    if (!subPopup || subPopup->GetParent() != self) {
        if (created)
            created->Close();
        return E_FAIL;
    }
    m_openSubPopup = subPopup;
    m_openSubmenuItem = GetMenuItem(index);
    subPopup->ShowSubmenuOf(index);
    // Without an owner of its own, the sub-popup finds one through its ancestors. Setting it may
    // add key texts and lay the rows out again.
    if (m_owner)
        subPopup->SetOwner(m_owner);
    subPopup->SetCloseOnActivate(m_closeOnActivate);
    // Placing needs the final width and height, so it waits until the menu and owner have been
    // laid out.
    PlaceSubPopup(index);
    // Must come before the popup is shown, since becoming visible is what asks for the item
    // states.
    subPopup->SetMenuItemUpdater(GetMenuItemUpdater());
    subPopup->SetVisible(true);
    return S_OK;
}

void LPopupMenu::PlaceSubPopup(int32_t index) {
    const RCPtr<LRootWindow> window = GetRootWindowRef();
    if (!window || !m_openSubPopup)
        return;
    const PointT<int32_t> rootSize = window->GetSize();
    const PointT<double> origin = GetPositionInRoot();
    const RectT<double> item = GetItemRect(index);
    const RectT<double> client = GetClientRect(-1);
    const RectT<double>& sub = m_openSubPopup->GetRect();
    // The item's edges in this popup's own coordinates.
    double x = static_cast<int32_t>(item.x + item.width) + client.x - GetScrollOffset().x;
    // With this popup at 600, the item's right edge at 180, a sub-popup 150 wide and a root 800
    // wide, 930 is past the edge and 450 is still inside, so x becomes -150. If the left has no
    // room either, it stays on the right.
    if (origin.x + x + sub.width > rootSize.x && origin.x - sub.width >= 0)
        x = -sub.width;
    double y = static_cast<int32_t>(item.y) + client.y - GetScrollOffset().y;
    // Moved up just enough to end at the root's bottom: at 500 + 60 with height 120 in a root 600
    // high, y becomes 600 - 120 - 500 = -20, which is 480 in the root.
    if (origin.y + y + sub.height > rootSize.y)
        y = rootSize.y - sub.height - origin.y;
    if (origin.y + y < 0)
        y = 0;
    m_openSubPopup->SetPosition(0, x);
    m_openSubPopup->SetPosition(1, y);
}

OVRESULT LPopupMenu::ShowSubmenuOf(int32_t index) {
    const RCPtr<LPopupMenu> parent = GetParentPopup();
    if (!parent || index < 0 || index >= parent->GetItemCount() || !parent->HasSubItems(index))
        return E_INVALIDARG;
    // Unlike SetMenu, this shares the parent's item instead of copying it: states and key texts
    // set here are kept in the parent's menu when the sub-popup closes.
    m_menu = parent->GetMenuItem(index);
    CloseSubmenu();
    BuildItemHotKeys(m_menu);
    return LayoutMenu();
}

OVRESULT LPopupMenu::CloseSubmenu() {
    // Stopped even when no submenu is open, since a pending timer belongs to a selection that no
    // longer counts.
    StopSubmenuTimer();
    if (const RCPtr<LPopupMenu> subPopup = m_openSubPopup) {
        const RCPtr<LControl> self(this);
        m_focusReturning = true;
        // Cleared before the sub-popup is hidden, so code that runs meanwhile finds no open
        // submenu here. The local reference keeps the sub-popup alive until its close is queued.
        m_openSubPopup = nullptr;
        // Deeper levels go first: each call closes what hangs below it before it is hidden itself.
        subPopup->CloseSubmenu();
        subPopup->SetVisible(false);
        CloseChildDeferred(subPopup);
    }
    m_openSubmenuItem = nullptr;
    return S_OK;
}

void LPopupMenu::CloseMenu() {
    // Each level is marked as the call climbs. Called on the third level, it marks the third,
    // second and first; only the first goes on to close the submenus and itself.
    m_closing = true;
    if (const RCPtr<LPopupMenu> parent = GetParentPopup()) {
        parent->CloseMenu();
        return;
    }
    const RCPtr<LControl> self(this);
    StopSubmenuTimer();
    CloseSubmenu();
    if (const RCPtr<LControl> parent = GetParent())
        parent->CloseChildDeferred(self);
}

bool LPopupMenu::IsInMenuChain(const LControl* control) const {
    // Follows only submenus that count as open: one already waiting for its deferred close is no
    // longer linked. The popup itself is not part of the answer.
    for (const LPopupMenu* below = m_openSubPopup.Get(); below; below = below->m_openSubPopup.Get()) {
        if (below == control)
            return true;
    }
    for (RCPtr<LPopupMenu> above = GetParentPopup(); above; above = above->GetParentPopup()) {
        if (above.Get() == control)
            return true;
    }
    return false;
}

void LPopupMenu::Receive(const RCPtr<LNotificationDistributor>& sender,
                         const RCPtr<LNotification>& notification) {
    // The popup's own registrations come first; the list box sees only what they did not take.
    if (!OfferToClassHandler(*this, m_popupHandler, sender, notification))
        LCheckedListBox::Receive(sender, notification);
}

int32_t LPopupMenu::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    // Both sides must drop the entry, as the popup's handler and the list box keep separate
    // registrations; the result is that of the list box.
    ForgetClassHandlerEntry(m_popupHandler, sender, id);
    return LCheckedListBox::Unsubscribe(sender, id);
}

} // namespace OV
