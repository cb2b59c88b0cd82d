/*
 * Keeps a control's children in insertion order, with an index by name and two sorted orders,
 * z-order and tab order, derived from their layouts. Adding and removing keep the list, the name
 * index, the owner's unclipped count, its internal reference count and the child's parent link in
 * step, so changes must go through Add and RemoveAt. The sorted orders are rebuilt on the first
 * sorted read after the change counter has moved. Renaming goes through the parent, which refuses
 * duplicate names and passes the new name to later siblings' layouts.
 */
#include "OVFramework/ControlBase/Control.h"

#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Utilities/Storage/ArrayUtils.h"

#include <tuple>

namespace OV {

namespace {

constexpr std::string_view kControlSource = "ControlBase\\Control";

// The count of non-clipping controls that a child brings into its parent's tree.
int32_t UnclippedCountOf(const LControl& child) {
    // A child without a layout counts as clipped and brings only its descendants' count. An
    // unclipped child with 2 unclipped descendants yields 3.
    const bool unclipped = child.GetLayout() && !child.GetLayout()->clipToParent;
    return child.GetUnclippedDescendantCount() + (unclipped ? 1 : 0);
}

const LLayoutDescriptor* LayoutOf(const RCPtr<LControl>& child) {
    return child->GetLayout().Get();
}

} // namespace

LControl::ChildControlList::~ChildControlList() {
    RemoveAll();
}

OVRESULT LControl::ChildControlList::Add(LControl* child) {
    if (!child)
        return E_INVALIDARG;
    // This check comes before any other change, so a duplicate name leaves the counts, links and
    // list untouched.
    if (!m_byName.try_emplace(child->m_name, child).second)
        return E_FAIL;
    m_owner->AdjustUnclippedCounts(UnclippedCountOf(*child));
    child->m_parent = RCPtr<LControl>(m_owner);
    m_owner->AddInternalReference();
    m_children.Add(RCPtr<LControl>(child));
    Changed();
    return S_OK;
}

int32_t LControl::ChildControlList::Remove(LControl* child) {
    // Returns the insertion index the child had, or -1 if it is not in the list.
    for (uint32_t index = m_children.GetCount(); index-- > 0;) {
        if (m_children.GetItem(index)->Get() == child)
            return RemoveAt(index);
    }
    return -1;
}

int32_t LControl::ChildControlList::RemoveAt(uint32_t index) {
    // The index must be below the count. This reference keeps the child alive until OnChildRemoved
    // has run, after the list has dropped its own.
    RCPtr<LControl> child = *m_children.GetItem(index);
    if (const RCPtr<LRootWindow>& rootWindow = m_owner->GetRootWindowRef())
        rootWindow->ForgetControl(*child);
    // Takes back what Add put in, computed from the child's present layout and descendants.
    m_owner->AdjustUnclippedCounts(-UnclippedCountOf(*child));
    // The internal reference goes before the link, so that letting go of the link is not taken for the
    // release of the owner's last outside reference.
    m_owner->RemoveInternalReference();
    child->m_parent = nullptr;
    m_byName.erase(child->m_name);
    RCPtr<LControl> removed;
    m_children.RemoveItem(index, removed);
    Changed();
    // Called last, when the list and the name index no longer hold the child; the index passed is
    // its former place.
    m_owner->OnChildRemoved(child, static_cast<int32_t>(index));
    return static_cast<int32_t>(index);
}

OVRESULT LControl::ChildControlList::RemoveAll() {
    // An empty list gives 1 instead of S_OK. Otherwise the count is read afresh each round, so the
    // index stays in range even if OnChildRemoved changes the list.
    if (m_children.GetCount() == 0)
        return 1;
    while (m_children.GetCount() > 0)
        RemoveAt(m_children.GetCount() - 1);
    return S_OK;
}

bool LControl::ChildControlList::TabOrderLess(unsigned int a, unsigned int b) const {
    const int32_t tabA = LayoutOf(*m_children.GetItem(a)) ? LayoutOf(*m_children.GetItem(a))->tabStop : 0;
    const int32_t tabB = LayoutOf(*m_children.GetItem(b)) ? LayoutOf(*m_children.GetItem(b))->tabStop : 0;
    // Equal tab stops fall back to insertion order, and a missing layout counts as tab stop 0. Tab
    // stops 2, 0, 2 give the order 1, 0, 2.
    return tabA != tabB ? tabA < tabB : a < b;
}

bool LControl::ChildControlList::ZOrderLess(unsigned int a, unsigned int b) const {
    // (group, docked axes, z-order): clipping children before the others.
    const auto key = [this](unsigned int index) {
        const LLayoutDescriptor* layout = LayoutOf(*m_children.GetItem(index));
        if (!layout)
            return std::tuple(0, 0, 0);
        // Tuples compare from left to right, so z-order decides only between children of the same
        // group with equally many docked axes: (0, 0, 9) comes before (0, 1, 1), and both come
        // before (1, 0, -5).
        return std::tuple(layout->clipToParent ? 0 : 1, int(layout->xDocked) + int(layout->yDocked),
                          layout->zOrder);
    };
    const auto keyA = key(a);
    const auto keyB = key(b);
    return keyA != keyB ? keyA < keyB : a < b;
}

void LControl::ChildControlList::Resort() const {
    const uint32_t count = m_children.GetCount();
    const IArray<RCPtr<LControl>>& children = m_children;
    ArrayUtils::SortIndecies(m_tabOrder, children, 0, count,
                             [this](unsigned int a, unsigned int b) { return TabOrderLess(a, b); });
    ArrayUtils::SortIndecies(m_zOrder, children, 0, count,
                             [this](unsigned int a, unsigned int b) { return ZOrderLess(a, b); });
    // Marks both orders as current. They hold positions in m_children, not references, so they are
    // valid only for the list they were built from.
    m_sortedAt = m_changeCounter;
}

void LControl::ChildControlList::SortIfChanged() const {
    if (m_sortedAt != m_changeCounter)
        Resort();
}

// The two accessors differ only in the lines their errors name.
const RCPtr<LControl>& LControl::ChildControlList::At(uint32_t index, int32_t order, int indexLine,
                                                      int orderLine) const {
    // The reference returned points into m_children; a caller that may change the list while using
    // it must copy it first.
    if (index >= m_children.GetCount())
        Raise(ErrorKind::Runtime, {}, {"OV::LControl::ChildControlList::GetAt", kControlSource, indexLine});
    switch (order) {
    case kInsertionOrder:
        return *m_children.GetItem(index);
    case kZOrder:
        SortIfChanged();
        return *m_children.GetItem(*m_zOrder.GetItem(index));
    case kTabOrder:
        SortIfChanged();
        return *m_children.GetItem(*m_tabOrder.GetItem(index));
    default:
        Raise(ErrorKind::Runtime, {}, {"OV::LControl::ChildControlList::GetAt", kControlSource, orderLine});
    }
}

const RCPtr<LControl>& LControl::ChildControlList::GetAt(uint32_t index, int32_t order) {
    return At(index, order, 3277, 3297);
}

const RCPtr<LControl>& LControl::ChildControlList::GetAt(uint32_t index, int32_t order) const {
    return At(index, order, 3305, 3325);
}

// The result is a position in the order asked for. Only one found with kInsertionOrder may be
// passed to RemoveAt.
int32_t LControl::ChildControlList::IndexOf(const LControl* child, int32_t order) const {
    for (uint32_t index = m_children.GetCount(); index-- > 0;) {
        if (GetAt(index, order).Get() == child)
            return static_cast<int32_t>(index);
    }
    return -1;
}

LControl* LControl::ChildControlList::FindByName(std::u16string_view name) const {
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

void LControl::ChildControlList::Rename(LControl* child, const WString& name) {
    // The entry must go while m_name still holds the old key; afterwards it could not be found by
    // that name.
    m_byName.erase(child->m_name);
    child->m_name = name;
    m_byName.emplace(name, child);
}

RCPtr<LControl> LControl::FindChildByName(const WString& name) const {
    return RCPtr<LControl>(m_children.FindByName(name.GetView()));
}

RCPtr<LControl> LControl::FindChildByName(const char16_t* name) const {
    // A string_view cannot be built from a null pointer, so null is replaced before the lookup.
    return RCPtr<LControl>(m_children.FindByName(name ? name : u""));
}

OVRESULT LControl::SetName(const WString& name) {
    // A child's name is also a key in its parent's index, so the parent makes the change. Without
    // a parent there is no index to update.
    if (const RCPtr<LControl> parent = m_parent)
        return parent->RenameChild(RCPtr<LControl>(this), name);
    m_name = name;
    return S_OK;
}

OVRESULT LControl::RenameChild(const RCPtr<LControl>& child, const WString& name) {
    if (child && child->m_name == name)
        return 1;
    if (m_children.FindByName(name.GetView()))
        return E_FAIL;
    // Add refuses null, so a null child is not found here and leaves with E_INVALIDARG before it
    // is dereferenced below.
    const int32_t found = m_children.IndexOf(child.Get(), kInsertionOrder);
    if (found < 0)
        return E_INVALIDARG;
    // Copied because Rename overwrites m_name, and the siblings' references are matched by the old
    // name.
    const WString oldName = child->m_name;
    m_children.Rename(child.Get(), name);
    // Only siblings after the child in insertion order are updated; the layouts of earlier ones
    // are left as they are.
    for (uint32_t index = static_cast<uint32_t>(found) + 1; index < m_children.GetCount(); ++index) {
        if (const RCPtr<LLayoutDescriptor>& layout = m_children.GetAt(index, kInsertionOrder)->m_layout)
            layout->RenameReference(oldName, name);
    }
    return S_OK;
}

} // namespace OV
