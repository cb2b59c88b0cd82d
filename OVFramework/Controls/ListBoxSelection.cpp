/*
 * Selects, finds and sorts the items of a list box and scrolls one of them into view. An item
 * counts as selected when its value is at least 0.5; the anchor and the caret hold the two ends of
 * the last range, and the count of selected items lets the loops stop early. A change of the
 * selection is announced once, after the items have their new values. Sorting moves the records
 * themselves and carries the anchor and the caret along with them.
 */
#include "OVFramework/Controls/ListBox.h"

#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Utilities/Storage/ArrayUtils.h"

#include <algorithm>
#include <vector>

namespace OV {

// Selects from first to last, in either direction, and answers first or E_INVALIDARG. A negative
// last means the one item, and a last past the end is cut. In a list of 10, (3, -1) selects item 3
// and (8, 20) selects 8 and 9.
int32_t LListBox::SelectRange(int32_t first, int32_t last, bool exclusive) {
    const int32_t count = GetItemCount();
    if (first < 0 || first >= count)
        return E_INVALIDARG;
    if (last < 0)
        last = first;
    last = std::min(last, count - 1);
    const bool selected = GetItemValue(first) >= 0.5;
    // Nothing would change here, so the item is only scrolled to: the anchor and the caret stay,
    // and no notification goes out.
    if (first == last && selected && (!exclusive || m_selectedCount == 1)) {
        ScrollToItem(first);
        return first;
    }
    // Where the selection lay before: as a rule, all of it.
    const int32_t before[2] = {m_anchor, m_caret};
    m_anchor = first;
    m_caret = last;
    bool changed = false;
    // Writing only real changes keeps the flag exact, so that repeating a selection sends no
    // notification.
    const auto select = [&](int32_t index, double value) {
        if ((GetItemValue(index) >= 0.5) != (value >= 0.5)) {
            SetItemValue(index, value);
            changed = true;
        }
    };
    if (!exclusive) {
        const int32_t step = last >= first ? 1 : -1;
        for (int32_t index = first;; index += step) {
            select(index, 1.0);
            if (index == last)
                break;
        }
    } else {
        const int32_t low = std::min(first, last);
        const int32_t high = std::max(first, last);
        for (int32_t index = low; index <= high; ++index)
            select(index, 1.0);
        // Only the items selected outside the range change besides: they are looked for where the
        // selection lay before, and among all items only when some are still missing, so that moving a
        // single selection costs the same in a list of any length.
        const auto deselectOutside = [&](int32_t from, int32_t to) {
            // The range is fully selected by now, so a count above its size means that items
            // outside it are still selected. With 2 to 6 selected, former ends 2 and 5 and a new
            // range of 4 to 6, items 2 and 3 go, the count reaches 3 and the loop stops.
            for (int32_t index = from; index <= to && m_selectedCount > high - low + 1; ++index) {
                if (index < low || index > high)
                    select(index, 0.0);
            }
        };
        if (before[0] >= 0 && before[1] >= 0)
            deselectOutside(std::max(std::min(before[0], before[1]), 0),
                            std::min(std::max(before[0], before[1]), count - 1));
        deselectOutside(0, count - 1);
    }
    ScrollToItem(m_caret);
    if (changed)
        NotifySelectionChange();
    return first;
}

OVRESULT LListBox::DeselectItem(int32_t index) {
    if (index < 0 || index >= GetItemCount() || GetItemValue(index) < 0.5)
        return 1;
    SetItemValue(index, 0.0);
    const auto selectedAt = [&](int32_t i) {
        return i >= 0 && i < GetItemCount() && GetItemValue(i) >= 0.5;
    };
    if (m_selectedCount > 0) {
        if (index == m_caret) {
            // Compared before the caret moves, because the anchor has to go along when both stood
            // on this item.
            const bool anchorFollows = m_anchor == m_caret;
            // The selected neighbour below comes first, then the one above: when 5 goes while 4
            // and 6 stay selected, the caret moves to 6.
            if (selectedAt(index + 1) || selectedAt(index - 1)) {
                m_caret = selectedAt(index + 1) ? index + 1 : index - 1;
                if (anchorFollows)
                    m_anchor = m_caret;
            } else {
                m_caret = m_anchor;
            }
        } else if (index == m_anchor) {
            m_anchor = selectedAt(index + 1) ? index + 1 : (selectedAt(index - 1) ? index - 1 : -1);
        }
    } else {
        m_anchor = m_caret = -1;
    }
    NotifySelectionChange();
    return S_OK;
}

OVRESULT LListBox::DeselectAll() {
    bool changed = false;
    for (int32_t index = GetItemCount() - 1; index >= 0; --index) {
        if (GetItemValue(index) >= 0.5) {
            SetItemValue(index, 0.0);
            changed = true;
        }
    }
    if (changed)
        NotifySelectionChange();
    return S_OK;
}

// The answer refers to a member that the next call fills again, so copy the indices to keep them.
// They come in ascending order.
const Array<unsigned int>& LListBox::GetSelectedIndices() {
    m_selectedIndices.SetCount(0);
    for (int32_t index = 0; index < GetItemCount(); ++index) {
        if (GetItemValue(index) >= 0.5)
            m_selectedIndices.Add(static_cast<unsigned int>(index));
    }
    return m_selectedIndices;
}

void LListBox::NotifySelectionChange() {
    OnSelectionChanged();
    if (m_dropDown)
        return;
    SendNotification(NID_SELECTION_CHANGE);
}

OVRESULT LListBox::ScrollToItem(int32_t index) {
    const int32_t count = GetItemCount();
    if (index < 0 || index >= count)
        return E_INVALIDARG;
    const RectT<double> client = GetClientRect(-1);
    const double visibleBottom = client.y + client.height + GetScrollOffset().y;
    int32_t lastVisible = m_topIndex;
    // Later rows count as visible only when their bottom edge fits. A first row that fills the
    // view alone leaves lastVisible at the top index.
    if (GetItemControlBottom(0) < visibleBottom) {
        for (int32_t k = 1; k < GetItemControlCount() && GetItemControlBottom(k) <= visibleBottom; ++k)
            ++lastVisible;
    }
    if (index >= m_topIndex && index <= lastVisible)
        return S_OK;
    // Going down, the rows that end with the item are counted by their own heights, which may differ from
    // those of the rows showing now.
    int32_t top = index < m_topIndex ? index : GetFirstRowEndingAt(index, client.height);
    // The last full page at most, and never above the first item.
    top = std::clamp(top, 0, GetFirstRowEndingAt(count - 1, client.height));
    if (IsFixedMode())
        return S_OK;
    SetScrollOffset({GetScrollOffset().x, double(top) * m_itemHeight});
    return S_OK;
}

// Adds whole rows upwards from last while they fit. With rows of 30 and a height of 100, last 9
// gives 7, since 90 fits and 120 does not. A row taller than the height is answered itself.
int32_t LListBox::GetFirstRowEndingAt(int32_t last, double height) const {
    int32_t first = last;
    double filled = GetRowHeight(last);
    while (first > 0 && filled + GetRowHeight(first - 1) <= height)
        filled += GetRowHeight(--first);
    return first;
}

namespace {

bool SameText(const WString& a, const WString& b, bool caseSensitive) {
    if (a.GetBuffer() == b.GetBuffer())
        return true;
    return caseSensitive ? a == b : a.CompareWithoutCase(b) == 0;
}

} // namespace

bool LListBox::TextMatches(int32_t index, const WString& text, bool caseSensitive) const {
    const RCPtr<LTaggableObject>& object = GetItem(index).object;
    return object && SameText(object->ToString(), text, caseSensitive);
}

int32_t LListBox::FindItemByText(const WString& text, bool caseSensitive) const {
    for (int32_t index = GetItemCount() - 1; index >= 0; --index) {
        if (TextMatches(index, text, caseSensitive))
            return index;
    }
    return -1;
}

int32_t LListBox::SelectItemByText(const WString& text, int32_t start, bool caseSensitive) {
    const int32_t count = GetItemCount();
    if (start >= count || start < -1)
        start = -1;
    // The search begins after start and wraps round, so start itself is tried last: with 5 items
    // and start 3 the order is 4, 0, 1, 2, 3. In an empty list the loop does not run, which also
    // keeps the remainder from dividing by zero.
    for (int32_t step = 1; step <= count; ++step) {
        const int32_t index = (start + step) % count;
        if (TextMatches(index, text, caseSensitive)) {
            SelectRange(index, -1, true);
            return index;
        }
    }
    return -1;
}

bool LListBox::SortsBefore(const SortEntry& a, const SortEntry& b) {
    return a.text.GetBuffer() != b.text.GetBuffer() && a.text.CompareWithoutCase(b.text) < 0;
}

OVRESULT LListBox::Sort() {
    const int32_t count = GetItemCount();
    Array<SortEntry> entries;
    for (int32_t index = 0; index < count; ++index)
        entries.Add(SortEntry{index, GetItemText(index)});
    ArrayUtils::Sort(entries, 0, entries.GetCount(), &LListBox::SortsBefore);
    // source tells which old index belongs at each new place, and position is its inverse. The
    // texts c, a, b give source 1, 2, 0 and position 2, 0, 1, so an anchor on c moves from 0 to 2.
    std::vector<int32_t> source(static_cast<size_t>(count));
    std::vector<int32_t> position(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        source[static_cast<size_t>(i)] = entries.GetItem(static_cast<uint32_t>(i))->index;
        position[static_cast<size_t>(source[static_cast<size_t>(i)])] = i;
    }
    if (m_anchor >= 0 && m_anchor < count)
        m_anchor = position[static_cast<size_t>(m_anchor)];
    if (m_caret >= 0 && m_caret < count)
        m_caret = position[static_cast<size_t>(m_caret)];
    // In place, with the records' current places kept so that each swap is found at once.
    std::vector<int32_t> original(static_cast<size_t>(count));
    std::vector<int32_t> place(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        original[static_cast<size_t>(i)] = place[static_cast<size_t>(i)] = i;
    // original names the record now at each place, and place tells where each record now is; both
    // must follow every swap. For c, a, b the first swap gives a, c, b and the second a, b, c; the
    // third step finds its record in place.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t wanted = source[static_cast<size_t>(i)];
        const int32_t from = place[static_cast<size_t>(wanted)];
        if (from == i)
            continue;
        SwapItems(i, from);
        const int32_t displaced = original[static_cast<size_t>(i)];
        original[static_cast<size_t>(from)] = displaced;
        place[static_cast<size_t>(displaced)] = from;
        original[static_cast<size_t>(i)] = wanted;
        place[static_cast<size_t>(wanted)] = i;
    }
    UpdateItemControlsFrom(m_topIndex);
    if (m_caret != -1)
        ScrollToItem(m_caret);
    return S_OK;
}

} // namespace OV
