/*
 * Makes several list boxes side by side behave as one table with a shared scroll position, hover,
 * selection and sort order. The first column leads: its vertical offset, item height and extent
 * set the panel's, and ScrollContent hands the offset on to the columns. Handlers on each column
 * copy selection and hover to the others in row mode and resend the columns' notifications as the
 * panel's own. As each copy can raise the same notification again, handlers are silenced or taken
 * out while the columns are changed. Sorting reorders the objects of the columns by the texts of
 * one.
 */
#include "OVFramework/Controls/MultiColumnListBox.h"

#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/Utilities/Storage/ArrayUtils.h"

#include <algorithm>
#include <optional>

namespace OV {

namespace {

// In this mode a selected or hovered row spans the columns. In another mode a selection in one
// column clears the others, and hover is not passed on.
constexpr int32_t kRowMode = 1;
constexpr char kSortMethod[] = "OV::LMultiColumnListBox::PerformSort";
constexpr char kSource[] = "Controls\\MultiColumnListBox";

bool IsSelected(const LListBox& column, int32_t row) {
    return column.GetItemValue(row) >= 0.5;
}

// The vertical rules again, docked: the panel's vertical scrolling leaves the control in place.
void DockVertically(LControl& control) {
    const RCPtr<LLayoutDescriptor>& layout = control.GetLayout();
    if (layout)
        control.SetAxisLayoutRules(1, layout->yPosition, layout->ySize, true);
}

} // namespace

OVRESULT LMultiColumnListBox::Initialize() {
    const OVRESULT result = LPanel::Initialize();
    m_columnHandler = LNotificationHandler<LMultiColumnListBox>::Create(this);
    // Columns are numbered from 1 without gaps: with listboxNoScroll1, 2 and 4 only the first two
    // are taken. The headers below follow the same rule.
    for (int32_t number = 1;; ++number) {
        const RCPtr<LListBox> column =
            DynamicRCPtrCast<LListBox>(FindChildByName(WString::Format(u"listboxNoScroll%d", number)));
        if (!column)
            break;
        m_columns.push_back(column);
        m_columnHandler->RegisterHandler(&LMultiColumnListBox::OnColumnItemHoverConditionChange, column,
                                         NID_ITEM_HOVER_CONDITION_CHANGE);
        m_columnHandler->RegisterHandler(&LMultiColumnListBox::OnColumnSelectionChange, column,
                                         NID_SELECTION_CHANGE);
        m_columnHandler->RegisterHandler(&LMultiColumnListBox::OnColumnItemActivated, column,
                                         NID_ITEM_ACTIVATED);
        m_columnHandler->RegisterHandler(&LMultiColumnListBox::OnColumnItemDoubleClicked, column,
                                         NID_ITEM_DOUBLE_CLICKED);
        // Only one column may drive the panel. If the others reported their offsets too, each step
        // of a shared scroll would start another one.
        if (number == 1) {
            m_columnHandler->RegisterHandler(&LMultiColumnListBox::OnColumnScrollOffsetChange, column,
                                             NID_SCROLL_OFFSET_CHANGE);
            m_columnHandler->RegisterHandler(&LMultiColumnListBox::OnColumnClientExtentChange, column,
                                             NID_CLIENT_EXTENT_CHANGE);
        }
        DockVertically(*column);
    }
    for (int32_t number = 1;; ++number) {
        const RCPtr<LButton> header =
            DynamicRCPtrCast<LButton>(FindChildByName(WString::Format(u"buttonColumnHeader%d", number)));
        if (!header)
            break;
        m_headers.push_back(header);
        m_columnHandler->RegisterHandler(&LMultiColumnListBox::OnHeaderClick, header, NID_LEFT_CLICK);
        DockVertically(*header);
    }
    // One direction for each column, so that its first sort is ascending whatever was sorted
    // before.
    m_ascending.assign(m_columns.size(), true);
    SetAutoSize(kAutoSizeOff, 0, 0);
    SetItemStepMode(true, 0);
    return InitializeAnswer(result, GetHeaderCount(), GetColumnCount());
}

// A failure of the panel is passed on, and so is its result when there are no headers. Otherwise
// three headers over three columns answer 1 and two over three answer 0, neither of them a failure
// code.
OVRESULT LMultiColumnListBox::InitializeAnswer(OVRESULT panelResult, int32_t headers, int32_t columns) {
    if (Failed(panelResult) || headers == 0)
        return panelResult;
    return headers == columns ? 1 : 0;
}

OVRESULT LMultiColumnListBox::LayoutParts() {
    // The first column alone is left able to take the keyboard focus.
    for (size_t index = 1; index < m_columns.size(); ++index)
        m_columns[index]->SetNotFocusable(true);
    if (!m_columns.empty())
        SetItemStepMode(true, m_columns.front()->GetItemHeight());
    ConfigureScrollBars();
    ApplyColumnSizeLimits();
    UpdateExtent();
    return S_OK;
}

OVRESULT LMultiColumnListBox::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    // Read before the base call, which applies a descriptor itself. At the first one the columns
    // are not collected yet and Initialize docks them; later ones bring new layout rules, so
    // docking and layout are done again.
    const bool skinChange = IsDescriptorApplied();
    const OVRESULT result = LPanel::ApplyDescriptor(descriptor);
    if (skinChange) {
        for (const RCPtr<LListBox>& column : m_columns)
            DockVertically(*column);
        for (const RCPtr<LButton>& header : m_headers)
            DockVertically(*header);
        LayoutParts();
    }
    return result;
}

// Touches only limits whose absolute part is 0 and leaves the others as the skin set them. Each
// rule is copied, changed and set again as a whole.
void LMultiColumnListBox::ApplyColumnSizeLimits() {
    for (auto column = m_columns.rbegin(); column != m_columns.rend(); ++column) {
        LListBox& list = **column;
        const LLayoutDescriptor& layout = *list.GetLayout();
        if (layout.xMaximum.absolute == 0) {
            LLayoutDescriptor::SizeLimitRule maximum = layout.xMaximum;
            maximum.named = false;
            list.SetSizeLimitRules(0, layout.xMinimum, maximum);
        }
        if (layout.yMinimum.absolute == 0 || layout.yMaximum.absolute == 0) {
            LLayoutDescriptor::SizeLimitRule minimum = layout.yMinimum;
            LLayoutDescriptor::SizeLimitRule maximum = layout.yMaximum;
            // A column is at least one item high.
            if (minimum.absolute == 0) {
                minimum.named = false;
                minimum.absolute = list.GetItemHeight();
            }
            if (maximum.absolute == 0)
                maximum.named = false;
            list.SetSizeLimitRules(1, minimum, maximum);
        }
    }
}

OVRESULT LMultiColumnListBox::UpdateExtent() {
    if (m_columns.empty())
        return 1;
    const RectT<double>& last = m_columns.back()->GetRect();
    // The right edge of the last column gives the width: at x 220 and 80 wide it is 300. The
    // height is that of the first column's content.
    return SetClientExtent(last.x + last.width, m_columns.front()->GetClientExtent().y);
}

bool LMultiColumnListBox::InvalidateChildArea(const RCPtr<LControl>& child) {
    // The columns are numbered without gaps, so the count is also the last one's number. Its right
    // edge bounds the content, which is why its changes alone matter here.
    const bool lastColumn =
        child && child->GetName() == WString::Format(u"listboxNoScroll%d", GetColumnCount());
    if (lastColumn)
        UpdateExtent();
    return lastColumn;
}

RectT<double> LMultiColumnListBox::GetVisibleArea() const {
    if (m_columns.empty())
        return {};
    const LListBox& first = *m_columns.front();
    return {first.GetRect().x, first.GetRect().y, GetClientRect(-1).width - GetScrollBarSizes().x,
            first.GetClientRect(-1).height};
}

OVRESULT LMultiColumnListBox::ScrollContent(const PointT<double>& oldOffset,
                                            const PointT<double>& newOffset) {
    if (!m_columns.empty()) {
        const RCPtr<LControl> self(this);
        // The first column's own scrolling would otherwise come back as the panel's.
        std::optional<CAutoNotificationDisabler<LMultiColumnListBox>> quiet;
        if (m_columnHandler->HasHandler(m_columns.front(), NID_SCROLL_OFFSET_CHANGE))
            quiet.emplace(m_columnHandler, m_columns.front(), NID_SCROLL_OFFSET_CHANGE);
        // Rows passing under a resting pointer change their hover state. The flag makes the hover
        // handler ignore that, and the pointer's row is worked out once afterwards.
        m_scrollingColumns = true;
        for (const RCPtr<LListBox>& column : m_columns)
            column->SetScrollOffset({column->GetScrollOffset().x, newOffset.y});
        m_scrollingColumns = false;
        if (m_rowMode == kRowMode)
            ShowPointerRowHovered();
    }
    return LPanel::ScrollContent(oldOffset, newOffset);
}

void LMultiColumnListBox::ShowPointerRowHovered() {
    const RCPtr<LRootWindow>& window = GetRootWindowRef();
    const LControl* pointed = window ? window->GetHoverControl().Get() : nullptr;
    int32_t row = -1;
    // Ends at the first column that owns the control under the pointer; row stays negative when
    // none does.
    for (auto column = m_columns.begin(); row < 0 && column != m_columns.end(); ++column)
        row = (*column)->GetItemIndexOfControl(pointed);
    for (const RCPtr<LListBox>& column : m_columns) {
        for (int32_t k = 0; k < column->GetItemControlCount(); ++k) {
            const RCPtr<LListBoxItem> item = column->GetItemControl(k);
            // Item controls stand for the rows now showing, so with top index 10 the control 3
            // shows row 13. Controls of other rows get false, which clears what an earlier scroll
            // position left. The pointed control needs no override, as it has the real hover.
            item->SetHoverOverride(row >= 0 && column->GetTopIndex() + k == row && item.Get() != pointed);
        }
    }
}

int LMultiColumnListBox::OnColumnScrollOffsetChange(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    // The panel's own horizontal offset stays: the column's is within the column.
    SetScrollOffset({GetScrollOffset().x, m_columns.front()->GetScrollOffset().y});
    return 1;
}

int LMultiColumnListBox::OnColumnClientExtentChange(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    SetItemStepMode(true, m_columns.front()->GetItemHeight());
    ConfigureScrollBars();
    UpdateExtent();
    return 1;
}

int32_t LMultiColumnListBox::FindColumn(const LNotificationDistributor* sender) const {
    for (size_t index = 0; index < m_columns.size(); ++index) {
        // The cast gives both pointers the same base type, so that they compare as the same
        // object.
        if (static_cast<const LNotificationDistributor*>(m_columns[index].Get()) == sender)
            return static_cast<int32_t>(index);
    }
    return -1;
}

int LMultiColumnListBox::OnColumnSelectionChange(RCPtr<LNotificationDistributor> sender,
                                                 RCPtr<LNotification>) {
    const int32_t source = FindColumn(sender.Get());
    if (source < 0)
        return 1;
    const RCPtr<LControl> self(this);
    const LListBox& from = *m_columns[static_cast<size_t>(source)];
    for (int32_t k = 0; k < GetColumnCount(); ++k) {
        if (k == source)
            continue;
        const RCPtr<LListBox>& column = m_columns[static_cast<size_t>(k)];
        if (m_rowMode != kRowMode) {
            // Without this, the cleared column would report its change here as a new source and
            // clear the column just selected.
            CAutoNotificationDisabler<LMultiColumnListBox> quiet(m_columnHandler, column,
                                                                 NID_SELECTION_CHANGE);
            column->DeselectAll();
        }
    }
    if (m_rowMode == kRowMode) {
        const bool multiple = m_columns.front()->IsMultipleSelection();
        // Compares each row with the source and changes only what differs. When a single selection
        // moves from row 2 to row 5, row 5 is met first, and selecting it exclusively already
        // clears row 2 in the other columns.
        for (int32_t row = m_columns.front()->GetItemCount() - 1; row >= 0; --row) {
            const bool selected = IsSelected(from, row);
            for (int32_t k = 0; k < GetColumnCount(); ++k) {
                const RCPtr<LListBox>& column = m_columns[static_cast<size_t>(k)];
                if (k == source || IsSelected(*column, row) == selected)
                    continue;
                CAutoNotificationDisabler<LMultiColumnListBox> quiet(m_columnHandler, column,
                                                                     NID_SELECTION_CHANGE);
                if (selected)
                    column->SelectRange(row, -1, !multiple);
                else
                    column->DeselectItem(row);
            }
        }
    }
    // Sent once the columns agree, so that a listener reading any of them sees the finished
    // selection.
    SendNotification(NID_SELECTION_CHANGE);
    return 1;
}

int LMultiColumnListBox::OnColumnItemHoverConditionChange(RCPtr<LNotificationDistributor> sender,
                                                          RCPtr<LNotification> notification) {
    const int32_t source = FindColumn(sender.Get());
    auto* param = notification ? dynamic_cast<LItemConditionsParam*>(notification->GetData().Get()) : nullptr;
    // Hover is copied only in row mode, for a known column and not during a shared scroll, when
    // ShowPointerRowHovered does it instead.
    if (m_rowMode != kRowMode || m_scrollingColumns || source < 0 || !param)
        return 1;
    const RCPtr<LControl> self(this);
    const bool wasHovered = (param->oldConditions & kHover) != 0;
    const bool hovered = (param->newConditions & kHover) != 0;
    // Copy what the parameter says before the other columns' items change and announce their own.
    const int32_t row = param->itemIndex;
    const int32_t look = param->lookIndex;
    const bool byPointer = param->pointerOver;
    for (int32_t k = 0; k < GetColumnCount(); ++k) {
        if (k == source)
            continue;
        LListBox& column = *m_columns[static_cast<size_t>(k)];
        // Hover that an override caused is not passed on, so that the columns do not echo one another.
        if (hovered && !wasHovered) {
            if (byPointer)
                column.SetItemHoverOverride(row, true);
        } else if (!hovered && wasHovered) {
            column.SetItemHoverOverride(row, false);
        } else {
            // Hover itself is unchanged, so something else about the item is new and its look
            // index is copied as it is.
            column.SelectItemLook(row, look);
        }
    }
    return 1;
}

int LMultiColumnListBox::OnColumnItemActivated(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    SendNotification(NID_ITEM_ACTIVATED);
    return 1;
}

int LMultiColumnListBox::OnColumnItemDoubleClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    SendNotification(NID_ITEM_DOUBLE_CLICKED);
    return 1;
}

int LMultiColumnListBox::OnHeaderClick(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification>) {
    // Headers stand over the columns of their numbers; with fewer headers only those there are count.
    const int32_t last = std::min(GetColumnCount(), GetHeaderCount()) - 1;
    // With four columns and three headers the search starts at index 2. With no headers last is -1
    // and nothing is sorted.
    for (int32_t index = last; index >= 0; --index) {
        if (static_cast<const LNotificationDistributor*>(m_headers[static_cast<size_t>(index)].Get()) ==
            sender.Get()) {
            PerformSort(index);
            break;
        }
    }
    return 1;
}

WString LMultiColumnListBox::GetCellText(int32_t column, int32_t row) const {
    if (column < 0 || column >= GetColumnCount())
        return WString();
    return m_columns[static_cast<size_t>(column)]->GetItemText(row);
}

void LMultiColumnListBox::StopFollowingSelections() {
    for (int32_t k = GetColumnCount() - 1; k >= 0; --k) {
        const RCPtr<LListBox>& column = m_columns[static_cast<size_t>(k)];
        // The qualified call passes by this class's own Unsubscribe, which deals with the handler
        // entry too. Here the entry is removed separately, so that its own result can be checked.
        const int32_t unsubscribed = LNotificationClient::Unsubscribe(column, NID_SELECTION_CHANGE);
        const bool removed = m_columnHandler->UnregisterHandler(column, NID_SELECTION_CHANGE);
        if (Failed(unsubscribed) || !removed) {
            // The columns already set aside are followed again before the error goes out.
            for (size_t j = static_cast<size_t>(k) + 1; j < m_columns.size(); ++j)
                m_columnHandler->RegisterHandler(&LMultiColumnListBox::OnColumnSelectionChange, m_columns[j],
                                                 NID_SELECTION_CHANGE);
            ThrowIfFailed(Failed(unsubscribed) ? unsubscribed : E_FAIL, {kSortMethod, kSource, 708});
        }
    }
}

void LMultiColumnListBox::FollowSelectionsAgain() {
    // Every column is tried before a failure is raised, so that one column does not cost the others.
    OVRESULT failure = S_OK;
    for (int32_t k = GetColumnCount() - 1; k >= 0; --k) {
        const OVRESULT result =
            m_columnHandler->RegisterHandler(&LMultiColumnListBox::OnColumnSelectionChange,
                                             m_columns[static_cast<size_t>(k)], NID_SELECTION_CHANGE);
        // Keeps the first failure; later ones do not replace it.
        if (Failed(result) && Succeeded(failure))
            failure = result;
    }
    ThrowIfFailed(failure, {kSortMethod, kSource, 751});
}

// Sorts the rows by the texts of one column and reverses that column's direction for the next
// call. The old state is read first, then the selections are released and cleared, the objects
// moved, and marks and selection put back by old row number. A failure to stop following throws
// before any row has changed.
void LMultiColumnListBox::PerformSort(int32_t column) {
    if (column < 0 || column >= GetColumnCount())
        return;
    const RCPtr<LControl> self(this);
    const int32_t rows = m_columns.front()->GetItemCount();
    Array<LListBox::SortEntry> entries;
    std::vector<bool> marked(static_cast<size_t>(rows));
    std::vector<bool> selected(static_cast<size_t>(rows));
    for (int32_t row = 0; row < rows; ++row) {
        entries.Add(LListBox::SortEntry{row, GetCellText(column, row)});
        marked[static_cast<size_t>(row)] = m_columns.front()->IsItemMarked(row);
    }
    // Turned into flags by old row, since the selection is cleared before it is put back. The
    // selection comes from the sorted column, the marks from the first.
    const Array<unsigned int>& selection = m_columns[static_cast<size_t>(column)]->GetSelectedIndices();
    for (uint32_t i = 0; i < selection.GetCount(); ++i) {
        // The sorted column may be longer than the first, and rows past the first's count take no
        // part.
        if (*selection.GetItem(i) < static_cast<unsigned int>(rows))
            selected[*selection.GetItem(i)] = true;
    }

    // From here on, clearing and selecting would otherwise run the selection handler at each step
    // and copy half-finished states between the columns.
    StopFollowingSelections();
    for (auto list = m_columns.rbegin(); list != m_columns.rend(); ++list)
        (*list)->DeselectAll();
    if (m_ascending[static_cast<size_t>(column)])
        ArrayUtils::Sort(entries, 0, entries.GetCount(), &LListBox::SortsBefore);
    else
        ArrayUtils::Sort(entries, 0, entries.GetCount(),
                         [](const LListBox::SortEntry& a, const LListBox::SortEntry& b) {
                             // Swapping the arguments reverses the order and still answers false
                             // for equal texts. Negating the result would put each of two equal
                             // texts before the other, which a sort cannot work with.
                             return LListBox::SortsBefore(b, a);
                         });
    m_ascending[static_cast<size_t>(column)] = !m_ascending[static_cast<size_t>(column)];

    // Holds the old row for each new one. With source 2, 0, 1, the objects x, y, z come out as z,
    // x, y.
    std::vector<int32_t> source(static_cast<size_t>(rows));
    for (int32_t row = 0; row < rows; ++row)
        source[static_cast<size_t>(row)] = entries.GetItem(static_cast<uint32_t>(row))->index;
    // Only the objects move, in one pass from a snapshot; a column of another length than the first would
    // lose or repeat objects, so it stays as it is.
    std::vector<RCPtr<LTaggableObject>> snapshot;
    for (const RCPtr<LListBox>& list : m_columns) {
        if (list->GetItemCount() != rows)
            continue;
        snapshot.clear();
        for (int32_t row = 0; row < rows; ++row)
            snapshot.push_back(list->GetItem(row).object);
        for (int32_t row = rows - 1; row >= 0; --row)
            list->GetItem(row).object = snapshot[static_cast<size_t>(source[static_cast<size_t>(row)])];
        list->UpdateItemControlsFrom(list->GetTopIndex());
    }
    // Marks and values stayed at their row numbers while the objects moved, so each new row takes
    // the state its object had in its old row.
    for (int32_t row = rows - 1; row >= 0; --row) {
        const auto from = static_cast<size_t>(source[static_cast<size_t>(row)]);
        for (auto list = m_columns.rbegin(); list != m_columns.rend(); ++list) {
            if (!(*list)->SetItemMarked(row, marked[from]))
                break;
        }
        if (!selected[from])
            continue;
        // Not exclusive, so that rows already put back stay selected. As the rows run from the
        // bottom up, the last scroll is to the topmost selected row.
        for (auto list = m_columns.rbegin(); list != m_columns.rend(); ++list) {
            if (Failed((*list)->SelectRange(row, -1, false)))
                break;
        }
    }
    // Comes after the last change to the columns, so a failure raised here finds the rows already
    // sorted.
    FollowSelectionsAgain();
}

void LMultiColumnListBox::Receive(const RCPtr<LNotificationDistributor>& sender,
                                  const RCPtr<LNotification>& notification) {
    // The panel sees only what the class handler did not take, so no notification is dealt with
    // twice.
    if (!OfferToClassHandler(*this, m_columnHandler, sender, notification))
        LPanel::Receive(sender, notification);
}

int32_t LMultiColumnListBox::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    // Dropped along with the subscription, so that no handler entry outlasts it.
    ForgetClassHandlerEntry(m_columnHandler, sender, id);
    return LPanel::Unsubscribe(sender, id);
}

} // namespace OV
