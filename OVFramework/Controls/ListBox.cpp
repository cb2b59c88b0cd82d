/*
 * Shows a list of item records through a smaller pool of item controls: control k displays item
 * m_topIndex + k. With a template the pool is cloned from it until the client area is covered, and
 * scrolling moves m_topIndex and refills the controls; without one, the skin's numbered children
 * are the pool and supply the items. Changes go to the records first, then to the controls showing
 * them, then to the content width and the list's size. While m_bulkUpdate is set, the width,
 * extent and height passes are held back, and the outermost bulk operation makes up for them at
 * its end.
 */
#include "OVFramework/Controls/ListBox.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/ControlDescriptor.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/System/DebugOutput.h"
#include "OVFramework/Utilities/Graphics/Rounding.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"
#include "OVFramework/Utilities/Storage/WrapperStringable.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace OV {

namespace {

using LTextItem = LWrapperStringable<WString, &StringToString, LTaggableObject>;

// Entries past this number in an edited string table would only ask for huge runs of empty items.
constexpr int32_t kMaxTableItem = 65535;
constexpr char16_t kItemPrefix[] = u"ITEM.";
constexpr uint32_t kItemPrefixLength = 5;
// The text whose height is the item height: the tallest letters and the deepest.
constexpr char16_t kMeasureText[] = u"{WXyg|}";
constexpr int32_t kDefaultItemHeight = 14;

// The pattern must hold exactly one %zu. The longest result, "ItemControl" with a 20-digit number,
// is 31 characters and just fits the buffer with its terminator.
WString NumberedName(const char* pattern, size_t number) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, pattern, number);
    return WString(buffer);
}

} // namespace

// Takes one of two ways: a "templateItem" child is measured and closed and the items come from the
// string table, or the children "item1", "item2" and so on become both the pool and the first
// items. If the base fails, neither is done.
OVRESULT LListBox::Initialize() {
    const OVRESULT result = LScrollView::Initialize();
    if (result < 0)
        return result;
    // Has to exist before the first item control is taken on, because TakeOnItemControl registers
    // nothing without it.
    m_listHandler = LNotificationHandler<LListBox>::Create(this);
    SetAutoSize(kAutoSizeOff, 0, 0);
    if (const RCPtr<LControl> sample = FindChildByName(u"templateItem")) {
        m_template = sample->GetDescriptor();
        // The sample is measured while it is still a live child. After it is closed, only its
        // descriptor remains, from which AddItemControl clones the rows.
        MeasureItemTemplate(*sample);
        sample->Close();
        SetItemStepMode(true, m_itemHeight);
        ConfigureScrollBars();
        LoadItemsFromStringTable(GetStringTable());
        // An empty list would otherwise have no pool until its client area changes.
        EnsureItemControls();
        return result;
    }
    // The first missing number ends the search: with "item1", "item2" and "item4" the list has two
    // items.
    for (size_t number = 1;; ++number) {
        const RCPtr<LListBoxItem> item =
            DynamicRCPtrCast<LListBoxItem>(FindChildByName(NumberedName("item%zu", number)));
        if (!item)
            break;
        if (number == 1)
            MeasureItemTemplate(*item);
        // The control enters the pool before its text becomes an item, since GetItemWidth measures
        // with the font of control 0 and answers 0 while the pool is empty.
        m_itemControls.push_back(static_cast<uint32_t>(IndexOfChild(item.Get(), kInsertionOrder)));
        const int32_t index = GetItemCount();
        InsertItemRecord(index);
        SetItemObject(index, MakeTextItem(item->GetText()));
        TakeOnItemControl(item);
    }
    if (GetItemCount() > 0) {
        UpdateItemControlsFrom(0);
        if (m_dropDown)
            FitHeightToContent(GetContentHeight());
        UpdateContentExtent();
        if (m_sorted)
            Sort();
    }
    return result;
}

// Every control that joins the pool in Initialize or AddItemControl passes through here, so that
// its mouse notifications reach the list and it carries the current drop-down and item modes.
void LListBox::TakeOnItemControl(const RCPtr<LListBoxItem>& item) {
    if (m_listHandler) {
        m_listHandler->RegisterHandler(&LListBox::OnItemMouseDown, item, NID_MOUSE_DOWN);
        m_listHandler->RegisterHandler(&LListBox::OnItemLeftDragConditionChange, item,
                                       NID_LEFT_DRAG_CONDITION_CHANGE);
        m_listHandler->RegisterHandler(&LListBox::OnItemHoverConditionChange, item,
                                       NID_HOVER_CONDITION_CHANGE);
    }
    item->SetDropDownMode(m_dropDown);
    item->SetMode(m_itemMode);
}

bool LListBox::IsTemplateExpanding() const {
    return m_template && m_template->GetLayout() &&
           m_template->GetLayout()->textOverflowX == LLayoutDescriptor::kExpand;
}

// Finds the width of an item without text and the height of one with text by trying both on the
// sample. The sample's text and limits and the list's own width rule are changed on the way and
// put back before the end.
OVRESULT LListBox::MeasureItemTemplate(LControl& sample) {
    // Read before the list is resized below, because this width may become the sample's minimum.
    const double width = GetRect().width;
    const LLayoutDescriptor::SizeLimitRule minimum = sample.GetLayout()->xMinimum;
    const LLayoutDescriptor::SizeLimitRule maximum = sample.GetLayout()->xMaximum;
    // The minimum width is lifted for the measurement; otherwise an empty sample would report that
    // minimum and not the bare width around its text.
    sample.SetSizeLimitRules(0, LLayoutDescriptor::SizeLimitRule{}, maximum);
    FitWidthToContent(static_cast<int32_t>(GetRect().width - GetVisibleArea().width));

    const WString label = sample.GetText();
    sample.SetValueFromText(WString());
    m_emptyItemWidth = static_cast<int32_t>(RoundHalfAwayFromZero(sample.GetRect().width));
    sample.SetValueFromText(kMeasureText);
    m_itemHeight = static_cast<int32_t>(RoundHalfAwayFromZero(sample.GetRect().height));
    // ScrollContent and SnapHeightToItems divide by the item height, so it must not be 0.
    if (m_itemHeight < 1)
        m_itemHeight = kDefaultItemHeight;
    sample.SetValueFromText(label);

    LLayoutDescriptor::SizeLimitRule restored = minimum;
    const RCPtr<LLayoutDescriptor>& sampleLayout =
        sample.GetDescriptor() ? sample.GetDescriptor()->GetLayout() : sample.GetLayout();
    // An expanding template without a minimum of its own gets the list's former width as one, so
    // short texts do not make rows narrower than the list was.
    if (sampleLayout && sampleLayout->textOverflowX == LLayoutDescriptor::kExpand && restored.absolute == 0)
        restored.absolute = static_cast<int32_t>(width);
    sample.SetSizeLimitRules(0, restored, maximum);

    // Undoes the temporary fit above by going back to the width rule of the skin.
    if (GetDescriptor() && GetDescriptor()->GetLayout())
        SetAxisLayoutRules(0, GetLayout()->xPosition, GetDescriptor()->GetLayout()->xSize,
                           GetLayout()->xDocked);
    if (m_dropDown)
        FitHeightToContent(m_itemHeight * std::max(GetItemCount() < 2 ? 1 : GetItemCount(), 1));
    m_measured = true;
    return S_OK;
}

// Adds controls until the last one reaches the bottom of the visible area; it never removes any.
// With a client area 100 high, rows of 30 and no scrolling, the bottoms run 30, 60, 90, 120, which
// makes four controls. Answers 1 when there is no measured template or when a fill or a skin
// change is under way.
OVRESULT LListBox::EnsureItemControls() {
    if (!m_template || !m_measured || m_filling || m_applyingDescriptor)
        return 1;
    // InvalidateChildArea and CheckClientRectChanged both call this method, so a layout change
    // caused by a new control could start a second fill inside the first.
    m_filling = true;
    const RectT<double> client = GetClientRect(-1);
    const double visibleBottom = client.y + client.height + GetScrollOffset().y;
    double bottom = GetItemControlBottom(GetItemControlCount() - 1);
    while (bottom < visibleBottom) {
        AddItemControl();
        const double next = GetItemControlBottom(GetItemControlCount() - 1);
        // A template of no height never covers anything.
        if (next <= bottom)
            break;
        bottom = next;
    }
    m_filling = false;
    return S_OK;
}

// Clones one more row from the template and hangs it below the last one. Fails without a template
// or factory, or when what the factory makes is no list box item; the pool is then unchanged.
OVRESULT LListBox::AddItemControl() {
    const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory();
    if (!m_template || !factory)
        return E_FAIL;
    // A copy, so that the position and overflow rules set here do not alter the template that
    // later rows are cloned from.
    const RCPtr<LLayoutDescriptor> layout = m_template->GetLayout()->Copy();
    layout->yDocked = true;
    layout->yPosition.anchor = 0;
    layout->yPosition.absolute = 0;
    layout->textOverflowX = LLayoutDescriptor::kClip;
    const int32_t count = GetItemControlCount();
    if (count == 0) {
        layout->yPosition.reference = LLayoutDescriptor::kPositionFrame1;
        layout->yPosition.referenceName = WString();
        layout->yPosition.relative = 0;
    } else {
        // Each further row starts at the end of the row before it, found by name. The names
        // therefore have to be unique, which the running number provides.
        layout->yPosition.reference = LLayoutDescriptor::kPositionSibling;
        layout->yPosition.referenceName = GetItemControl(count - 1)->GetName();
        layout->yPosition.relative = 1.0f;
    }
    RCPtr<LControlDescriptor> descriptor;
    factory->CloneControlDescriptor(descriptor, m_template, layout,
                                    NumberedName("ItemControl%zu", static_cast<size_t>(count) + 1));
    RCPtr<LControl> created;
    factory->CreateControl(created, descriptor, RCPtr<LControl>(this));
    const RCPtr<LListBoxItem> item = DynamicRCPtrCast<LListBoxItem>(created);
    if (!item)
        return E_FAIL;
    TakeOnItemControl(item);
    item->SetUseParentToolTip(true);
    m_itemControls.push_back(static_cast<uint32_t>(IndexOfChild(item.Get(), kInsertionOrder)));

    // The new control is the last of the pool: with m_topIndex 5 and a fourth control just added,
    // it shows item 8. If there is no such item it is left blank and disabled.
    UpdateItemControl(m_topIndex + GetItemControlCount() - 1);
    return S_OK;
}

// Copies a record into the control that shows it. An answer of 1 means that no control stands for
// the index, which UpdateItemControlsFrom uses as its signal to stop.
OVRESULT LListBox::UpdateItemControl(int32_t index) {
    const int32_t k = index - m_topIndex;
    if (k < 0 || k >= GetItemControlCount())
        return 1;
    const bool exists = index >= 0 && index < GetItemCount();
    const RCPtr<LListBoxItem> item = GetItemControl(k);
    if (exists) {
        const ItemRecord& record = GetItem(index);
        item->SetValueFromText(record.object ? record.object->ToString() : WString());
        item->SetValue(record.value);
        item->SetMarked(record.marked);
        item->SetEnabled(true);
        item->SetSeparator(record.separator);
    } else {
        // A control past the last record stays in the pool, so all that it showed before must be
        // cleared. Otherwise a removed item would still be seen there.
        item->SetValueFromText(WString());
        item->SetValue(0);
        item->SetMarked(false);
        item->SetEnabled(false);
        item->SetSeparator(false);
    }
    return S_OK;
}

OVRESULT LListBox::UpdateItemControlsFrom(int32_t index) {
    // The loop is bounded by the pool and not by the item count, so controls left over behind the
    // last item are cleared as well. With m_topIndex 4 and five controls, a start at 6 updates 6,
    // 7 and 8.
    for (int32_t i = index; i - m_topIndex < GetItemControlCount(); ++i) {
        if (UpdateItemControl(i) != S_OK)
            break;
    }
    return S_OK;
}

OVRESULT LListBox::RefreshItemText(int32_t index) {
    if (GetItemControlIndex(index) >= 0) {
        GetItemControl(index - m_topIndex)->SetValueFromText(GetItemText(index));
        UpdateItemControl(index);
    }
    if (m_dropDown) {
        UpdateContentExtent();
        FitHeightToContent(GetContentHeight());
    }
    return S_OK;
}

// The bare width of an empty item plus the text's width rounded to a whole pixel: 10 and 53.6 give
// 64. The text is measured with the font of the first control, which stands for all rows. 0 for an
// index outside the list or an empty pool; without a renderer only the bare width counts.
int32_t LListBox::GetItemWidth(int32_t index) const {
    if (index < 0 || index >= GetItemCount() || m_itemControls.empty())
        return 0;
    const RCPtr<LMeasurementRenderer> renderer = GetApplicationServices().GetMeasurementRenderer();
    const float text =
        renderer ? renderer->MeasureText(GetItemText(index), GetItemControl(0)->GetFont()).width : 0;
    return static_cast<int32_t>(m_emptyItemWidth + static_cast<float>(static_cast<int32_t>(text + 0.5f)));
}

void LListBox::SwapItems(int32_t a, int32_t b) {
    std::swap(m_items[static_cast<size_t>(a)], m_items[static_cast<size_t>(b)]);
}

// The index is not checked here: it must lie within 0 and the item count, and controls, widths and
// sorting are left to the caller.
void LListBox::InsertItemRecord(int32_t index) {
    m_items.insert(m_items.begin() + index, ItemRecord{});
}

void LListBox::RemoveItemRecord(int32_t index) {
    m_items.erase(m_items.begin() + index);
}

// An index equal to the item count appends. The answer is the place asked for, taken before Sort
// may move the item, or E_INVALIDARG.
int32_t LListBox::InsertItem(int32_t index, const RCPtr<LTaggableObject>& object) {
    if (index < 0 || index > GetItemCount())
        return E_INVALIDARG;
    InsertItemRecord(index);
    GetItem(index).object = object;
    EnsureItemControls();
    UpdateItemControlsFrom(index);
    UpdateContentExtent();
    // A new item can only widen the content, so comparing its own width is enough and the others
    // need no measuring.
    if (const int32_t width = GetItemWidth(index); width > m_contentWidth)
        SetContentWidth(width);
    if (m_dropDown)
        FitHeightToContent(GetContentHeight());
    if (m_sorted)
        Sort();
    return index;
}

RCPtr<LTaggableObject> LListBox::MakeTextItem(const WString& text) {
    return LTextItem::Create(text);
}

// Replaces the object only; value, mark and separator stay. An index outside the list is ignored
// with S_OK.
OVRESULT LListBox::SetItemObject(int32_t index, const RCPtr<LTaggableObject>& object) {
    if (index < 0 || index >= GetItemCount())
        return S_OK;
    // Has to be measured while the old text is still in place.
    const int32_t oldWidth = GetItemWidth(index);
    GetItem(index).object = object;
    RefreshItemText(index);
    // If the replaced item was the widest, the content may shrink and all items are measured
    // again. With widths of 40, 60 and 80, changing the last to 50 brings the content down to 60.
    // Any other item matters only when it has become wider than the content.
    if (oldWidth == m_contentWidth)
        RecomputeContentWidth();
    else if (const int32_t width = GetItemWidth(index); width > m_contentWidth)
        SetContentWidth(width);
    return S_OK;
}

OVRESULT LListBox::SetItem(int32_t index, const RCPtr<LTaggableObject>& object, double value, bool marked,
                           bool separator) {
    if (index < 0 || index >= GetItemCount())
        return S_OK;
    ItemRecord& record = GetItem(index);
    // Counts the change in selection, with 0.5 as the threshold: from 0 to 1 adds one, from 1 to 1
    // adds nothing. It must come before the record is overwritten, as it needs the old value.
    m_selectedCount += (value >= 0.5 ? 1 : 0) - (record.value >= 0.5 ? 1 : 0);
    record = ItemRecord{object, value, marked, separator};
    return RefreshItemText(index);
}

OVRESULT LListBox::SetItemValue(int32_t index, double value) {
    if (index < 0 || index >= GetItemCount())
        return S_OK;
    ItemRecord& record = GetItem(index);
    // Keeps m_selectedCount in step with the records, so a value must not be written to a record
    // without this line.
    m_selectedCount += (value >= 0.5 ? 1 : 0) - (record.value >= 0.5 ? 1 : 0);
    record.value = value;
    UpdateItemControl(index);
    return S_OK;
}

double LListBox::GetItemValue(int32_t index) const {
    return index >= 0 && index < GetItemCount() ? GetItem(index).value : 0.0;
}

bool LListBox::SetItemMarked(int32_t index, bool marked) {
    if (index < 0 || index >= GetItemCount())
        return false;
    GetItem(index).marked = marked;
    UpdateItemControl(index);
    return true;
}

bool LListBox::IsItemMarked(int32_t index) const {
    return index >= 0 && index < GetItemCount() && GetItem(index).marked;
}

bool LListBox::SetItemSeparator(int32_t index, bool separator) {
    if (index < 0 || index >= GetItemCount())
        return false;
    GetItem(index).separator = separator;
    UpdateItemControl(index);
    return true;
}

// Answers the number of items left, so 0 is a success and only a negative result is a failure;
// RemoveAllItems and SetItemCount test for that.
OVRESULT LListBox::RemoveItem(int32_t index) {
    if (index < 0 || index >= GetItemCount())
        return E_INVALIDARG;
    // Decided while the record still exists. Only the loss of a widest item can narrow the
    // content, so the full width pass is skipped for the others.
    const bool widest = GetItemWidth(index) == m_contentWidth;
    // Deselecting needs the item at its index, so it comes before the record goes.
    DeselectItem(index);
    RemoveItemRecord(index);
    // If either end of the selection range now points past the list, both are reset, as one
    // without the other describes no range.
    if (m_anchor >= GetItemCount() || m_caret >= GetItemCount())
        m_anchor = m_caret = -1;
    EnsureItemControls();
    UpdateItemControlsFrom(index);
    if (widest)
        RecomputeContentWidth();
    if (m_dropDown)
        FitHeightToContent(GetContentHeight());
    return GetItemCount();
}

OVRESULT LListBox::RemoveAllItems() {
    // One width pass at the end, not one per removed item.
    const bool outer = !m_bulkUpdate;
    m_bulkUpdate = true;
    OVRESULT result = S_OK;
    // Goes from the back so that no erase has to move other records and the remaining indices stay
    // valid.
    for (int32_t index = GetItemCount() - 1; index >= 0; --index) {
        if (RemoveItem(index) < 0) {
            result = E_FAIL;
            break;
        }
    }
    m_anchor = m_caret = -1;
    if (outer) {
        m_bulkUpdate = false;
        UpdateContentExtent();
        RecomputeContentWidth();
    }
    return result;
}

// Grows with items that have no object and shrinks from the end. If the count cannot be reached,
// the answer is the count that was reached, negated: 3 items when 5 were asked for gives -3.
int32_t LListBox::SetItemCount(int32_t count) {
    if (count == GetItemCount())
        return count;
    // Only the call that set the flag clears it and makes the final passes. A call made inside
    // another bulk operation leaves both to that one.
    const bool outer = !m_bulkUpdate;
    m_bulkUpdate = true;
    while (GetItemCount() < count)
        InsertItem(GetItemCount(), RCPtr<LTaggableObject>());
    // The removal happens in the condition itself, and a failed one ends the loop, so a negative
    // count stops at an empty list.
    while (GetItemCount() > count && RemoveItem(GetItemCount() - 1) >= 0) {
    }
    if (outer) {
        m_bulkUpdate = false;
        UpdateContentExtent();
        RecomputeContentWidth();
        if (m_dropDown)
            FitHeightToContent(GetContentHeight());
    }
    return GetItemCount() == count ? count : -GetItemCount();
}

WString LListBox::GetItemText(int32_t index) const {
    if (index < 0 || index >= GetItemCount())
        return WString();
    const RCPtr<LTaggableObject>& object = GetItem(index).object;
    return object ? object->ToString() : WString();
}

// Replaces all items by the strings named "ITEM." and a number, the number being the item's index.
// Unused numbers below the highest become items with empty text: "ITEM.0" and "ITEM.3" make four
// items. A missing table leaves the present items alone.
OVRESULT LListBox::LoadItemsFromStringTable(const RCPtr<LStringTable>& strings) {
    if (!strings)
        return E_INVALIDARG;
    RemoveAllItems();
    Array<LStringTable::Entry> entries;
    strings->GetAllStrings(entries);
    std::vector<WString> texts;
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        const LStringTable::Entry& entry = *entries.GetItem(i);
        if (entry.first.GetView().substr(0, kItemPrefixLength) != kItemPrefix)
            continue;
        const int32_t number = WString(entry.first.GetBuffer() + kItemPrefixLength).ToInt();
        if (number < 0)
            continue;
        if (number > kMaxTableItem) {
            DebugOutput::Narrow() << "OV::LListBox: item number " << number << " above " << kMaxTableItem
                                  << " ignored" << std::endl;
            continue;
        }
        // The entries may come in any order, so the array grows to the highest number met so far.
        // If a number occurs twice, the later entry stays.
        if (texts.size() <= static_cast<size_t>(number))
            texts.resize(static_cast<size_t>(number) + 1);
        texts[static_cast<size_t>(number)] = entry.second;
    }
    // The records first; then the controls, the order and the widths once for all of them.
    for (size_t i = 0; i < texts.size(); ++i) {
        InsertItemRecord(static_cast<int32_t>(i));
        GetItem(static_cast<int32_t>(i)).object = MakeTextItem(texts[i]);
    }
    // The pool must exist before the widths are computed below, since GetItemWidth answers 0
    // without a control to take the font from.
    if (!texts.empty())
        EnsureItemControls();
    if (m_sorted)
        Sort();
    else
        UpdateItemControlsFrom(m_topIndex);
    UpdateContentExtent();
    RecomputeContentWidth();
    if (m_dropDown)
        FitHeightToContent(GetContentHeight());
    return S_OK;
}

// The pool holds child indices in insertion order, not pointers, so each access goes through the
// child list. The result is null for an index outside the pool or a child that is no list box
// item.
RCPtr<LListBoxItem> LListBox::GetItemControl(int32_t controlIndex) const {
    if (controlIndex < 0 || controlIndex >= GetItemControlCount())
        return RCPtr<LListBoxItem>();
    const uint32_t child = m_itemControls[static_cast<size_t>(controlIndex)];
    // While the children are being let go, an entry may already lie past the shortened list.
    if (child >= GetChildren().GetCount())
        return RCPtr<LListBoxItem>();
    return DynamicRCPtrCast<LListBoxItem>(GetChildren().GetAt(child, kInsertionOrder));
}

int32_t LListBox::GetItemControlIndex(int32_t index) const {
    const int32_t k = index - m_topIndex;
    return k >= 0 && k < GetItemControlCount() ? k : -1;
}

// The index may lie past the last item when the control is one of the blank ones, so callers have
// to compare it with the item count. -1 for a control that is not in the pool.
int32_t LListBox::GetItemIndexOfControl(const LControl* control) const {
    for (int32_t k = GetItemControlCount() - 1; k >= 0; --k) {
        if (GetItemControl(k).Get() == control)
            return m_topIndex + k;
    }
    return -1;
}

int32_t LListBox::GetItemIndexAtPoint(const PointT<int32_t>& point) const {
    const RectT<int32_t> client = GetClientRect(-1).GetRounded();
    const int32_t x = point.x - client.x;
    const int32_t y = point.y - client.y;
    if (x < 0 || y < 0 || x >= client.width || y >= client.height)
        return -1;
    // The controls' rectangles are in content coordinates, so the scroll offset is added: a point
    // 30 below the client's top, with the content scrolled by 40, is looked up at 70.
    const double px = x + GetScrollOffset().x;
    const double py = y + GetScrollOffset().y;
    for (int32_t k = GetItemControlCount() - 1; k >= 0; --k) {
        const RectT<double>& rect = GetItemControl(k)->GetRect();
        // The right and bottom edges are excluded, so a point on the border between two rows
        // belongs to the lower one.
        if (px >= rect.x && px < rect.x + rect.width && py >= rect.y && py < rect.y + rect.height) {
            const int32_t index = m_topIndex + k;
            return index < GetItemCount() ? index : -1;
        }
    }
    return -1;
}

RectT<double> LListBox::GetItemRect(int32_t index) const {
    const int32_t k = GetItemControlIndex(index);
    return k < 0 ? RectT<double>{} : GetItemControl(k)->GetRect();
}

// 0 for a control that does not exist, which gives EnsureItemControls its starting point when the
// pool is still empty.
int32_t LListBox::GetItemControlBottom(int32_t controlIndex) const {
    const RCPtr<LListBoxItem> item = GetItemControl(controlIndex);
    return item ? static_cast<int32_t>(item->GetRect().y + item->GetRect().height) : 0;
}

OVRESULT LListBox::SetItemHoverOverride(int32_t index, bool hover) {
    const int32_t k = GetItemControlIndex(index);
    if (k < 0)
        return 1;
    GetItemControl(k)->SetHoverOverride(hover);
    return S_OK;
}

OVRESULT LListBox::SelectItemLook(int32_t index, int32_t lookIndex) {
    const int32_t k = GetItemControlIndex(index);
    if (k < 0 || lookIndex < 0 || static_cast<uint32_t>(lookIndex) >= GetItemControl(k)->GetLookCount())
        return 1;
    return GetItemControl(k)->SelectLook(lookIndex);
}

void LListBox::SetDropDownMode(bool dropDown) {
    m_dropDown = dropDown;
    for (int32_t k = 0; k < GetItemControlCount(); ++k)
        GetItemControl(k)->SetDropDownMode(dropDown);
}

// An unchanged width answers 1 without any layout work. With an expanding template the list itself
// is resized to the content plus the vertical scroll bar's width.
OVRESULT LListBox::SetContentWidth(int32_t width) {
    if (m_bulkUpdate || width == m_contentWidth)
        return 1;
    m_contentWidth = width;
    UpdateContentExtent();
    if (IsTemplateExpanding())
        FitWidthToContent(static_cast<int32_t>(GetScrollBarSizes().x) + m_contentWidth);
    return S_OK;
}

// Measures every item's text, so it costs time in proportion to the list. Callers use it when the
// content may have become narrower or many items have changed.
OVRESULT LListBox::RecomputeContentWidth() {
    if (m_bulkUpdate)
        return 1;
    int32_t widest = 0;
    for (int32_t index = 0; index < GetItemCount(); ++index)
        widest = std::max(widest, GetItemWidth(index));
    return SetContentWidth(widest);
}

OVRESULT LListBox::UpdateContentExtent() {
    if (m_bulkUpdate)
        return 1;
    // Without a template, or with one of fixed width, the list gives the rows their width.
    // Otherwise the rows keep the template's own rule, and the content width is reported as 0.
    const bool selfSized =
        !m_template || m_template->GetLayout()->xSize.reference == LLayoutDescriptor::kSizeFixed;
    SetClientExtent(selfSized ? m_contentWidth : 0, GetScrollHeight());
    if (!selfSized)
        return S_OK;
    LLayoutDescriptor::PositionRule position;
    // An anchor in the middle of the row, placed at the middle of the frame, centres rows that are
    // narrower than the list.
    position.anchor = 0.5f;
    position.reference = LLayoutDescriptor::kPositionFrame1;
    position.relative = 0.5f;
    const LLayoutDescriptor::SizeRule size{LLayoutDescriptor::kSizeFixed, WString(), 0,
                                           double(m_contentWidth)};
    for (int32_t k = 0; k < GetItemControlCount(); ++k) {
        const RCPtr<LListBoxItem> item = GetItemControl(k);
        item->SetAxisLayoutRules(0, position, size, item->GetLayout()->xDocked);
    }
    return S_OK;
}

namespace {

// The own size of the axis set to hold the content: the non-client part plus the content's size.
void FitAxis(LControl& control, int32_t axis, double clientSize, int32_t content) {
    const RCPtr<LLayoutDescriptor>& layout = control.GetLayout();
    const double own = axis == 0 ? control.GetRect().width : control.GetRect().height;
    LLayoutDescriptor::SizeRule size = axis == 0 ? layout->xSize : layout->ySize;
    size.reference = LLayoutDescriptor::kSizeFixed;
    size.referenceName = WString();
    size.relative = 0;
    // With an own size of 104, a client size of 100 and content of 60, the 4 outside the client
    // are kept and the result is 64.
    size.absolute = RoundHalfAwayFromZero(own - clientSize + content);
    control.SetAxisLayoutRules(axis, axis == 0 ? layout->xPosition : layout->yPosition, size,
                               axis == 0 ? layout->xDocked : layout->yDocked);
}

} // namespace

// Unlike the height, the width is set even during a bulk update; SetContentWidth does its own
// check for that.
OVRESULT LListBox::FitWidthToContent(int32_t width) {
    FitAxis(*this, 0, GetClientRect(-1).width, width);
    return S_OK;
}

OVRESULT LListBox::FitHeightToContent(int32_t height) {
    if (m_bulkUpdate)
        return 1;
    FitAxis(*this, 1, GetClientRect(-1).height, height);
    return S_OK;
}

void LListBox::BoundHeightToWindow() {
    const RCPtr<LControlDescriptor>& descriptor = GetDescriptor();
    // The skin's layout is asked and not the current one, which may hold the bound of an earlier
    // call. So the bound can be renewed when the window's size differs, while a maximum from the
    // skin is respected.
    if (!descriptor || !descriptor->GetLayout() || descriptor->GetLayout()->yMaximum.absolute > 0 ||
        !GetLayout())
        return;
    RectT<int32_t> area;
    if (const RCPtr<LRootWindow>& window = GetRootWindowRef())
        area.height = window->GetSize().y;
    else
        GetApplicationServices().GetWorkArea(area);
    const RCPtr<LLayoutDescriptor> layout = GetLayout();
    LLayoutDescriptor::SizeLimitRule maximum = layout->yMaximum;
    // At least 1, because a maximum of 0 counts as no limit in the test above.
    maximum.absolute = std::max(area.height, 1);
    SetSizeLimitRules(1, layout->yMinimum, maximum);
}

OVRESULT LListBox::SnapHeightToItems() {
    // The limits and the size are whole items plus the non-client height, at least one item; snapping
    // again changes nothing.
    const auto nonClient = static_cast<int32_t>(GetRect().height - GetClientRect(-1).height);
    const auto snap = [&](double absolute) {
        // With 4 outside the client and items of 20, a height of 95 holds (95 - 4) / 20 = 4 whole
        // items and becomes 84. From 84 the result is 84 again.
        const auto items = static_cast<int32_t>((absolute - nonClient) / m_itemHeight);
        return double(nonClient + std::max(items, 1) * m_itemHeight);
    };
    const RCPtr<LLayoutDescriptor>& layout = GetLayout();
    LLayoutDescriptor::SizeLimitRule minimum = layout->yMinimum;
    LLayoutDescriptor::SizeLimitRule maximum = layout->yMaximum;
    // A limit that does not even exceed the non-client height, which includes an unset one of 0,
    // is left as it is and not raised to one item.
    if (minimum.absolute > nonClient)
        minimum.absolute = snap(minimum.absolute);
    if (maximum.absolute > nonClient)
        maximum.absolute = snap(maximum.absolute);
    if (minimum.absolute > 0 || maximum.absolute > 0)
        SetSizeLimitRules(1, minimum, maximum);
    if (layout->ySize.absolute > 0) {
        LLayoutDescriptor::SizeRule size = layout->ySize;
        size.absolute = snap(size.absolute);
        SetAxisLayoutRules(1, layout->yPosition, size, layout->yDocked);
    }
    return S_OK;
}

// The vertical bar takes its width from the client area, so a list with an expanding template is
// widened by as much to keep its longest text visible.
OVRESULT LListBox::OnScrollBarShown(int32_t axis) {
    if (axis == kVertical && IsTemplateExpanding())
        FitWidthToContent(static_cast<int32_t>(GetScrollBarSizes().x) + m_contentWidth);
    return LScrollView::OnScrollBarShown(axis);
}

OVRESULT LListBox::CheckClientRectChanged() {
    const OVRESULT result = LScrollView::CheckClientRectChanged();
    // A taller client area can uncover room below the last control, so the pool is checked after
    // the base has taken in the new size.
    EnsureItemControls();
    return result;
}

bool LListBox::InvalidateChildArea(const RCPtr<LControl>& child) {
    const bool result = LScrollView::InvalidateChildArea(child);
    EnsureItemControls();
    return result;
}

// Scrolling down a template list mostly means showing other records in the same controls: the top
// index is the offset in whole items, so 65 with items of 20 gives 3. Controls are refilled only
// when that index changes.
OVRESULT LListBox::ScrollContent(const PointT<double>& oldOffset, const PointT<double>& newOffset) {
    if (newOffset.y != oldOffset.y && !IsFixedMode() && m_itemHeight > 0) {
        const auto top = static_cast<int32_t>(newOffset.y / m_itemHeight);
        if (top != m_topIndex) {
            m_topIndex = top;
            UpdateItemControlsFrom(top);
            const RCPtr<LRootWindow>& window = GetRootWindowRef();
            const RCPtr<LControl> hover = window ? window->GetHoverControl() : RCPtr<LControl>();
            // The hover state follows the item now under the pointer.
            if (hover && GetItemIndexOfControl(hover.Get()) >= 0) {
                hover->SetVisible(false);
                hover->SetVisible(true);
            }
        }
    }
    return LScrollView::ScrollContent(oldOffset, newOffset);
}

OVRESULT LListBox::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    const OVRESULT result = LScrollView::OnConditionsChanged(conditions);
    if (conditions && (conditions->Changed() & (kHasFocus | kEnabled))) {
        // Look 1 is for a disabled list, 2 for one with the focus and 0 for the rest; disabled
        // wins over focused. A skin without the wanted look falls back to 0.
        int32_t look = !IsEnabled(true) ? 1 : (HasFocus() ? 2 : 0);
        if (static_cast<uint32_t>(look) >= GetLookCount())
            look = 0;
        SelectLook(look);
    }
    return result;
}

// Removing a child moves the later ones down by one, so the stored indices must follow. Entries 2,
// 3, 4 with child 3 removed become 2, 3, 3, and dropping the last leaves 2, 3, the two remaining
// controls. This relies on the entries being in ascending order.
void LListBox::OnChildRemoved(const RCPtr<LControl>& child, int32_t index) {
    const bool itemControl = index >= 0 && std::find(m_itemControls.begin(), m_itemControls.end(),
                                                     static_cast<uint32_t>(index)) != m_itemControls.end();
    if (child && itemControl) {
        for (uint32_t& entry : m_itemControls) {
            if (entry > static_cast<uint32_t>(index))
                --entry;
        }
        m_itemControls.pop_back();
    }
    LScrollView::OnChildRemoved(child, index);
}

// Applies a skin with the pool held still, then rebuilds the pool and fills it from the records,
// which outlive the change of skin.
OVRESULT LListBox::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    // Has to be asked before the base runs, as afterwards a first skin could not be told from a
    // replacement.
    const bool skinChange = IsDescriptorApplied();
    // Keeps EnsureItemControls from making rows while the base is still attaching children and the
    // template may be missing or not yet measured.
    m_applyingDescriptor = true;
    // Cleared so that a skin without a template does not go on with the old one; AttachChild sets
    // it again when the new skin has one.
    m_template = nullptr;
    const OVRESULT result = LScrollView::ApplyDescriptor(descriptor);
    m_applyingDescriptor = false;
    if (skinChange)
        FindItemControlsAgain();
    EnsureItemControls();
    UpdateItemControlsFrom(m_topIndex);
    // The new skin may bring another font and another bare item width, so widths measured under
    // the old one no longer hold.
    if (skinChange)
        RecomputeContentWidth();
    return result;
}

void LListBox::FindItemControlsAgain() {
    // The children were let go and attached again, which emptied the list of item controls: a template
    // list makes a new pool, a fixed list finds its numbered children again.
    m_itemControls.clear();
    if (m_template)
        return;
    // Never looks for more children than there are items, and the first missing one ends the
    // search, so the pool has no gaps.
    for (size_t number = 1; static_cast<int32_t>(number) <= GetItemCount(); ++number) {
        const RCPtr<LControl> item = FindChildByName(NumberedName("item%zu", number));
        if (!dynamic_cast<LListBoxItem*>(item.Get()))
            break;
        m_itemControls.push_back(static_cast<uint32_t>(IndexOfChild(item.Get(), kInsertionOrder)));
    }
}

// A call without a child but with the descriptor "templateItem" stores the template and measures
// it on a sample made for the purpose, which is closed right away. Any other call without a child
// fails. Real children go on to the base, after a numbered one has renewed its pool entry.
OVRESULT LListBox::AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor) {
    if (!child) {
        if (!descriptor || descriptor->GetName() != u"templateItem")
            return E_FAIL;
        m_template = descriptor;
        const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory();
        RCPtr<LControl> sample;
        if (factory)
            factory->CreateControl(sample, descriptor, RCPtr<LControl>(this));
        if (sample) {
            MeasureItemTemplate(*sample);
            sample->Close();
        }
        return S_OK;
    }
    if (dynamic_cast<LListBoxItem*>(child.Get()) && child->GetName().GetLength() > 4) {
        // Only the entries there are take a child: "item0" or a gap in the numbers would lie outside.
        const int32_t number = WString(child->GetName().GetBuffer() + 4).ToInt();
        const int32_t index = IndexOfChild(child.Get(), kInsertionOrder);
        // The numbers start at 1 and the pool at 0, so "item12" renews entry 11. The child's
        // position may differ from the one stored before.
        if (number >= 1 && number <= GetItemControlCount() && index >= 0)
            m_itemControls[static_cast<size_t>(number - 1)] = static_cast<uint32_t>(index);
    }
    return LScrollView::AttachChild(child, descriptor);
}

void LListBox::Receive(const RCPtr<LNotificationDistributor>& sender,
                       const RCPtr<LNotification>& notification) {
    // Item notifications registered in TakeOnItemControl are handled by the list's own handler;
    // the scroll view sees only what that one leaves.
    if (!OfferToClassHandler(*this, m_listHandler, sender, notification))
        LScrollView::Receive(sender, notification);
}

int32_t LListBox::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    // The entry in the list's own handler is dropped along with the base's subscription, so the
    // two do not fall out of step.
    ForgetClassHandlerEntry(m_listHandler, sender, id);
    return LScrollView::Unsubscribe(sender, id);
}

} // namespace OV
