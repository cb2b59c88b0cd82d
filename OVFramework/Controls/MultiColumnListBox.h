#pragma once

#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/ListBox.h"
#include "OVFramework/Controls/Panel.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>
#include <vector>

namespace OV {

// A table ("Framework.listbox2ColumnSortable"): the list boxes "listboxNoScroll1", "listboxNoScroll2", ...
// side by side as its columns, with the buttons "buttonColumnHeader1", ... above them. The columns stay in
// step: the panel scrolls them horizontally and passes its vertical offset to every column, a row is selected
// and hovered across the columns, and a header button sorts the rows by its column's texts, ascending and
// descending in turn. The keys work on the first column.
class LMultiColumnListBox : public LPanel {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LMultiColumnListBox>(out, parent, descriptor);
    }

    LMultiColumnListBox(const RCPtr<LControl>& parent, const WString& name) : LPanel(parent, name) {}

    OVRESULT ScrollContent(const PointT<double>& oldOffset, const PointT<double>& newOffset) override;
    // Only the last column's changes matter: they move the right edge of the table.
    bool InvalidateChildArea(const RCPtr<LControl>& child) override;
    // The first column's height, the client width less the vertical bar; empty without columns.
    RectT<double> GetVisibleArea() const override;
    // Collects the columns and headers; answers InitializeAnswer.
    OVRESULT Initialize() override;
    // The panel's failure first; otherwise, with header buttons, 1 when there is one per column and 0 when
    // not; else the panel's result.
    static OVRESULT InitializeAnswer(OVRESULT panelResult, int32_t headers, int32_t columns);
    OVRESULT LayoutParts() override;
    // A new skin's rules would let the columns and headers scroll away vertically: they are docked again.
    OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) override;

    // Sorts the rows by the texts of the column, ascending and descending in turn; the objects, marks and
    // selection move with their rows, and nothing announces a selection change. Raises "Failed Result"
    // when the columns' selection changes cannot be set aside (line 708) or followed again (751).
    void PerformSort(int32_t column);
    // The empty text out of range.
    WString GetCellText(int32_t column, int32_t row) const;
    // The right edge of the last column by the first column's content height.
    OVRESULT UpdateExtent();
    void ApplyColumnSizeLimits();

    int32_t GetColumnCount() const { return static_cast<int32_t>(m_columns.size()); }
    LListBox& GetColumn(int32_t column) const { return *m_columns[static_cast<size_t>(column)]; }
    int32_t GetHeaderCount() const { return static_cast<int32_t>(m_headers.size()); }
    // The program keeps rows in step; tests reach the other behaviour, one selection over all columns.
    void SetRowMode(int32_t mode) { m_rowMode = mode; }

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LMultiColumnListBox() override = default;

private:
    int OnColumnItemHoverConditionChange(RCPtr<LNotificationDistributor> sender,
                                         RCPtr<LNotification> notification);
    int OnColumnSelectionChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnColumnItemActivated(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnColumnItemDoubleClicked(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnColumnScrollOffsetChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnColumnClientExtentChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnHeaderClick(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);

    // The column's index, or -1 when the sender is none of the columns.
    int32_t FindColumn(const LNotificationDistributor* sender) const;
    // The row of the item under the pointer shows hovered in every column, and no other row does.
    void ShowPointerRowHovered();
    // The sort's setting aside and following again of the columns' selection changes.
    void StopFollowingSelections();
    void FollowSelectionsAgain();

    RCPtr<LNotificationHandler<LMultiColumnListBox>> m_columnHandler;
    std::vector<RCPtr<LListBox>> m_columns;
    std::vector<RCPtr<LButton>> m_headers;
    // Per column, whether its next sort is ascending.
    std::vector<bool> m_ascending;
    int32_t m_rowMode = 1;
    // While the columns scroll one after the other, their rows do not line up and hover is not passed on.
    bool m_scrollingColumns = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMultiColumnListBox);
