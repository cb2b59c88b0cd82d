#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/Controls/ListBoxItem.h"
#include "OVFramework/Controls/ScrollView.h"
#include "OVFramework/Notification/NotificationHandler.h"
#include "OVFramework/ObjectBase/TaggableObject.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "OVFramework/Utilities/Storage/ArrayBuffer.h"

#include <cstdint>
#include <vector>

namespace OV {

class LStringTable;

// A vertical list of items ("Framework.ListBox", "Framework.listboxNoScroll") that the user selects and
// activates with the mouse and the keys. The items are records, not controls: a small pool of item controls
// covers the visible part of the list and is bound again to other items whenever the list scrolls. With a
// "templateItem" child the pool is made from that pattern and the items come from the program or from the
// string table ("ITEM." strings); without one, the children "item1", "item2", ... are the items.
class LListBox : public LScrollView {
public:
    struct ItemRecord {
        RCPtr<LTaggableObject> object;
        double value = 0;
        bool marked = false;
        bool separator = false;
    };
    struct SortEntry {
        int32_t index = 0;
        WString text;
    };
    // The ascending order of the sort: texts compared without case; a text shared by both is equal.
    static bool SortsBefore(const SortEntry& a, const SortEntry& b);

    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LListBox>(out, parent, descriptor);
    }

    LListBox(const RCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name) {}

    // Items and pool (ListBox.cpp).
    virtual int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
    // Empty items added at the end or items removed from the end: the count, or the negated count reached.
    virtual int32_t SetItemCount(int32_t count);
    virtual OVRESULT AddItemControl();
    // 1 when no item control shows the item.
    virtual OVRESULT UpdateItemControl(int32_t index);
    virtual int32_t GetItemWidth(int32_t index) const;
    virtual int32_t GetContentHeight() const { return GetItemCount() * m_itemHeight; }
    // The height of the item's row: the item height, unless a subclass gives its rows heights of their own.
    virtual int32_t GetRowHeight(int32_t /*index*/) const { return m_itemHeight; }
    // The height the list scrolls over, in steps of the item height, one step a row: the content's height
    // while every row is one step high.
    virtual int32_t GetScrollHeight() const { return GetContentHeight(); }
    virtual bool IsItemSelectable(int32_t /*index*/) const { return true; }
    virtual void SwapItems(int32_t a, int32_t b);
    virtual ItemRecord& GetItem(int32_t index) { return m_items[static_cast<size_t>(index)]; }
    // Readers, too, reach the records through the operation above, whose records a subclass may keep.
    const ItemRecord& GetItem(int32_t index) const { return const_cast<LListBox*>(this)->GetItem(index); }
    virtual void InsertItemRecord(int32_t index);
    virtual void RemoveItemRecord(int32_t index);

    // The index; E_INVALIDARG, changing nothing, for an index outside 0..count.
    int32_t InsertItem(int32_t index, const RCPtr<LTaggableObject>& object);
    int32_t AppendItem(const RCPtr<LTaggableObject>& object) { return InsertItem(GetItemCount(), object); }
    static RCPtr<LTaggableObject> MakeTextItem(const WString& text);
    OVRESULT SetItemObject(int32_t index, const RCPtr<LTaggableObject>& object);
    OVRESULT SetItem(int32_t index, const RCPtr<LTaggableObject>& object, double value, bool marked,
                     bool separator);
    OVRESULT SetItemValue(int32_t index, double value);
    double GetItemValue(int32_t index) const;
    bool SetItemMarked(int32_t index, bool marked);
    bool IsItemMarked(int32_t index) const;
    bool SetItemSeparator(int32_t index, bool separator);
    // The new item count; E_INVALIDARG out of range.
    OVRESULT RemoveItem(int32_t index);
    OVRESULT RemoveAllItems();
    WString GetItemText(int32_t index) const;
    // E_INVALIDARG without a table; the "ITEM.n" strings become items n.
    OVRESULT LoadItemsFromStringTable(const RCPtr<LStringTable>& strings);
    void SetDropDownMode(bool dropDown);
    bool IsDropDownMode() const { return m_dropDown; }
    RCPtr<LListBoxItem> GetItemControl(int32_t controlIndex) const;
    int32_t GetItemControlCount() const { return static_cast<int32_t>(m_itemControls.size()); }
    int32_t GetItemControlIndex(int32_t index) const;
    int32_t GetItemIndexOfControl(const LControl* control) const;
    int32_t GetItemIndexAtPoint(const PointT<int32_t>& point) const;
    RectT<double> GetItemRect(int32_t index) const;
    int32_t GetItemControlBottom(int32_t controlIndex) const;
    OVRESULT SetItemHoverOverride(int32_t index, bool hover);
    OVRESULT SelectItemLook(int32_t index, int32_t lookIndex);
    int32_t GetItemHeight() const { return m_itemHeight; }
    int32_t GetTopIndex() const { return m_topIndex; }
    int32_t GetContentWidth() const { return m_contentWidth; }
    OVRESULT SetContentWidth(int32_t width);
    OVRESULT RecomputeContentWidth();
    OVRESULT UpdateContentExtent();
    OVRESULT FitWidthToContent(int32_t width);
    OVRESULT FitHeightToContent(int32_t height);
    OVRESULT SnapHeightToItems();
    // Never laid out taller than the window (the work area without one), unless the skin bounds the height
    // itself: a list of many items would otherwise keep an item control for each, and show no scroll bar.
    void BoundHeightToWindow();
    OVRESULT EnsureItemControls();
    OVRESULT UpdateItemControlsFrom(int32_t index);
    OVRESULT RefreshItemText(int32_t index);

    // Selection, search and sorting (ListBoxSelection.cpp).
    int32_t SelectRange(int32_t first, int32_t last, bool exclusive);
    OVRESULT DeselectItem(int32_t index);
    OVRESULT DeselectAll();
    const Array<unsigned int>& GetSelectedIndices();
    int32_t GetSelectedCount() const { return m_selectedCount; }
    int32_t GetAnchorIndex() const { return m_anchor; }
    int32_t GetCaretIndex() const { return m_caret; }
    OVRESULT ScrollToItem(int32_t index);
    // The first of the rows that end with the last item and fill at most the height; the last item alone when
    // it is higher.
    int32_t GetFirstRowEndingAt(int32_t last, double height) const;
    OVRESULT Sort();
    int32_t FindItemByText(const WString& text, bool caseSensitive) const;
    int32_t SelectItemByText(const WString& text, int32_t start, bool caseSensitive);
    void NotifySelectionChange();
    // The program keeps the constructor's settings; tests reach the other behaviours through these.
    void SetMultipleSelection(bool multiple) { m_multipleSelection = multiple; }
    bool IsMultipleSelection() const { return m_multipleSelection; }
    void SetSelectionMode(int32_t mode) { m_selectionMode = mode; }
    void SetSorted(bool sorted) { m_sorted = sorted; }
    void SetItemMode(int32_t mode) { m_itemMode = mode; }

    // Input and activation (ListBoxInput.cpp).
    void ActivateItem(int32_t index);
    OVRESULT OnItemClicked(const RCPtr<LListBoxItem>& item, const RCPtr<LMouseButtonParam>& param);
    OVRESULT OnLeftButtonUp(const RCPtr<LMouseButtonParam>& param) override;
    OVRESULT OnMouseMoved(const RCPtr<LPointWithModifiersParam>& param) override;
    int32_t OnKey(const RCPtr<LKeyParam>& key) override;

    OVRESULT Initialize() override;
    OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) override;
    OVRESULT AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor) override;
    OVRESULT CheckClientRectChanged() override;
    OVRESULT ScrollContent(const PointT<double>& oldOffset, const PointT<double>& newOffset) override;
    bool InvalidateChildArea(const RCPtr<LControl>& child) override;
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    void OnChildRemoved(const RCPtr<LControl>& child, int32_t index) override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LListBox() override = default;

    virtual void OnSelectionChanged() {}
    virtual void OnItemActivated() {}
    OVRESULT OnScrollBarShown(int32_t axis) override;

    // Listens to an item control and gives it the list's drop-down flag and item mode.
    void TakeOnItemControl(const RCPtr<LListBoxItem>& item);
    bool IsTemplateExpanding() const;

private:
    int OnItemMouseDown(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnItemHoverConditionChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnItemLeftDragConditionChange(RCPtr<LNotificationDistributor> sender,
                                      RCPtr<LNotification> notification);
    void RelayItemConditions(const RCPtr<LNotificationDistributor>& sender,
                             const RCPtr<LNotification>& notification, NotificationID id);
    OVRESULT MeasureItemTemplate(LControl& sample);
    void FindItemControlsAgain();
    void ToggleItem(int32_t index);
    // The next selectable item from the index in the direction; -1 for none.
    int32_t FindSelectable(int32_t from, int32_t step) const;
    bool TextMatches(int32_t index, const WString& text, bool caseSensitive) const;
    // Item controls of fixed mode are one per item: the list never scrolls its items.
    bool IsFixedMode() const { return !m_template; }
    bool PassKeyToBar(int32_t axis, const RCPtr<LKeyParam>& key);
    // Whether the parent opens the list as its drop-down, so that a release outside the parent closes it.
    bool IsDropDownOwner() const;

    RCPtr<LNotificationHandler<LListBox>> m_listHandler;
    int32_t m_emptyItemWidth = 0;
    int32_t m_contentWidth = 0;
    std::vector<ItemRecord> m_items;
    std::vector<uint32_t> m_itemControls;
    RCPtr<LControlDescriptor> m_template;
    int32_t m_anchor = -1;
    int32_t m_caret = -1;
    bool m_multipleSelection = false;
    int32_t m_selectionMode = 1;
    bool m_dropDown = false;
    bool m_sorted = false;
    int32_t m_itemHeight = 14;
    Array<unsigned int> m_selectedIndices;
    int32_t m_selectedCount = 0;
    int32_t m_itemMode = 1;
    int32_t m_topIndex = 0;
    bool m_filling = false;
    bool m_applyingDescriptor = false;
    bool m_measured = false;
    bool m_bulkUpdate = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LListBox);
