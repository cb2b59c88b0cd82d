/*
 * Chooses how a list item is drawn and passes mouse capture to the list in drop-down mode. Changes
 * to the separator and marked flags store the flag and then call UpdateLook, which asks
 * GetLookIndex for the look and invalidates the item's rectangle.
 */
#include "OVFramework/Controls/ListBoxItem.h"

#include "OVFramework/Utilities/Graphics/Rounding.h"

namespace OV {

namespace {

constexpr int32_t kSeparatorLook = 13;
constexpr int32_t kItemDisabledLook = 6;
constexpr int32_t kSelectedLooks = 7;
constexpr int32_t kMarkedLooks = 3;

} // namespace

int32_t LListBoxItem::GetLookIndex() const {
    const bool selected = GetValue() >= 0.5;
    if (m_separator)
        return kSeparatorLook;
    if (!IsEnabled(true))
        return selected ? kSeparatorLook : kItemDisabledLook;
    const int32_t conditions = ComputeConditions();
    const bool hot = (conditions & kHover) != 0;
    const bool captured = (conditions & kCapture) != 0;
    const bool held = captured && (conditions & kLeftDrag) != 0;
    int32_t index = 0;
    if (held && hot)
        index = 2;
    else if ((hot && !captured) || (held && !hot))
        index = 1;
    // Unselected looks are 0 to 2, or 3 to 5 when marked; selected ones are 7 to 9, or 10 to 12
    // when marked. A selected, marked item under an uncaptured pointer gets 1 + 7 + 3 = 11.
    return index + (selected ? kSelectedLooks : 0) + (m_marked ? kMarkedLooks : 0);
}

OVRESULT LListBoxItem::UpdateLook() {
    SelectLook(GetLookIndex());
    const RectT<double>& rect = GetRect();
    InvalidateRect({0, 0, rect.width, rect.height}, GetLayout() ? GetLayout()->clipToParent : true);
    return S_OK;
}

void LListBoxItem::SetSeparator(bool separator) {
    if (separator == m_separator)
        return;
    m_separator = separator;
    if (separator)
        SetValueFromText(WString());
    UpdateLook();
}

void LListBoxItem::SetMarked(bool marked) {
    if (marked == m_marked)
        return;
    m_marked = marked;
    UpdateLook();
}

OVRESULT LListBoxItem::LayoutParts() {
    SetNotFocusable(true);
    return S_OK;
}

const WString& LListBoxItem::GetToolTipText() const {
    return IsLabelTextTooWide() ? GetText() : LControl::GetToolTipText();
}

// In a drop-down the parent takes the capture, so one drag can cross several items; an item at y
// 60 with a scroll offset of 40 passes y 5 on as 25.
int32_t LListBoxItem::BeginButtonCapture(int32_t button, int32_t x, int32_t y) {
    const RCPtr<LControl>& parent = GetParent();
    // The item's place in the list's content less the list's scroll offset: where the list itself sees it.
    if (m_dropDown && parent)
        return parent->BeginButtonCapture(button, x + RoundToLong(GetRect().x - parent->GetScrollOffset().x),
                                          y + RoundToLong(GetRect().y - parent->GetScrollOffset().y));
    return LControl::BeginButtonCapture(button, x, y);
}

} // namespace OV
