/*
 * Holds the keyboard focus of a control tree and moves it. The focused control carries m_hasFocus
 * and its ancestors m_containsFocus, so the marks form one path from the top. SetFocus goes down
 * to a control that can take the focus, marks it, lets SetContainsFocus mark the ancestors and
 * release the old path through OnFocusLost, and then tells the root window. MoveFocus looks for
 * the next child in tab order and hands the request to the parent, and at the top to the root
 * window, when the children are used up.
 */
#include "OVFramework/ControlBase/Control.h"

#include "OVFramework/ControlBase/RootWindow.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace OV {

namespace {

// MoveFocus reads the direction from the kShift bit, so this is the backward counterpart of the
// plain 9 it sends for forward.
constexpr uint32_t kBackwardTab = KeyCode::kShift | 9;

// The tab stop of the other sign; 0 becomes -1, so that a control turned unfocusable sorts before the
// focusable ones, and the smallest number, which has no opposite, the largest.
int32_t NegatedTabStop(int32_t tabStop) {
    // Not reversible for 0: it becomes -1, and negating that gives 1. Other values such as 3 and
    // -3 swap back and forth.
    if (tabStop == 0)
        return -1;
    // Negating the smallest number would overflow, which is undefined for signed integers.
    if (tabStop == INT32_MIN)
        return INT32_MAX;
    return -tabStop;
}

// True for a control on which SetFocus can end, either at the control itself or somewhere below
// it. The two conditions exclude each other, since CanTakeFocus demands that there is no focusable
// descendant.
bool TakesFocusOrPassesIt(const LControl& control) {
    return control.HasFocusableDescendant() || control.CanTakeFocus();
}

// The last entry of the path is the child from which the request came up. The pointer refers into
// the path, so copy the control before adding to it.
const RCPtr<LControl>* LastOf(const LKeyParam& key) {
    const uint32_t count = key.path.GetCount();
    return count > 0 ? key.path.GetItem(count - 1) : nullptr;
}

} // namespace

bool LControl::IsNotFocusable(bool withAncestors) const {
    for (const LControl* control = this; control; control = control->m_parent.Get()) {
        if (control->m_notFocusable)
            return true;
        // The control's own flag is tested before the scope, so a scope that is not focusable
        // still blocks its descendants, while flags above the scope do not reach them.
        if (!withAncestors || control->m_focusScope)
            return false;
    }
    return false;
}

bool LControl::CanTakeFocus() const {
    // A container with a focusable descendant does not take the focus itself but leaves it to that
    // descendant. A focus scope disregards its ancestors' flags, as in IsNotFocusable.
    return TakesInput() && !m_notFocusable &&
           (!m_parent || m_focusScope || !m_parent->IsNotFocusable(true)) && !HasFocusableDescendant();
}

bool LControl::HasFocusableDescendant() const {
    if (!TakesInput() || m_notFocusable)
        return false;
    // Recurses through TakesFocusOrPassesIt, so it covers the whole subtree. Any order will do for
    // a yes or no answer.
    for (uint32_t index = m_children.GetCount(); index-- > 0;) {
        if (TakesFocusOrPassesIt(*m_children.GetAt(index, kInsertionOrder)))
            return true;
    }
    return false;
}

RCPtr<LControl> LControl::FindNextFocusableChild(const RCPtr<LControl>& child, bool backward) {
    // Anything but a direct child has no place to start from. MoveFocus relies on this to get null
    // for an empty path.
    if (!child || child->m_parent.Get() != this)
        return RCPtr<LControl>();
    const int32_t count = static_cast<int32_t>(m_children.GetCount());
    const int32_t start = m_children.IndexOf(child.Get(), kTabOrder);
    // The loop below never comes back to the start, so a lone child needs its own answer: itself,
    // if it takes input.
    if (count == 1)
        return child->TakesInput() ? child : RCPtr<LControl>();
    for (int32_t step = 1; step < count; ++step) {
        // Wraps in both directions. With four children, going back from place 0 gives (-1 % 4 + 4)
        // % 4 = 3; the added count is needed because % keeps the negative sign.
        const int32_t index = ((start + (backward ? -step : step)) % count + count) % count;
        const RCPtr<LControl>& candidate = m_children.GetAt(static_cast<uint32_t>(index), kTabOrder);
        // Tests only for input, so callers still have to check TakesFocusOrPassesIt.
        if (candidate->TakesInput())
            return candidate;
    }
    return RCPtr<LControl>();
}

RCPtr<LControl> LControl::GetFirstFocusableChild() {
    const uint32_t count = m_children.GetCount();
    if (count == 0)
        return RCPtr<LControl>();
    const RCPtr<LControl> first = m_children.GetAt(0, kTabOrder);
    if (TakesFocusOrPassesIt(*first))
        return first;
    // A hidden first child is skipped by the walk, which then never comes back to it: the walk is bounded.
    RCPtr<LControl> candidate = first;
    // With a hidden A and visible but unfocusable B and C, the walk goes B, C, B and stops after
    // three steps. Comparing with A alone would never end it.
    for (uint32_t step = 0; step < count; ++step) {
        candidate = FindNextFocusableChild(candidate, false);
        if (!candidate || candidate == first)
            return RCPtr<LControl>();
        if (TakesFocusOrPassesIt(*candidate))
            return candidate;
    }
    return RCPtr<LControl>();
}

RCPtr<LControl> LControl::GetLastFocusableChild() {
    const uint32_t count = m_children.GetCount();
    if (count == 0)
        return RCPtr<LControl>();
    // Mirrors GetFirstFocusableChild: starts at the end of the tab order, walks backward, and
    // needs the same bound for a hidden last child.
    const RCPtr<LControl> last = m_children.GetAt(count - 1, kTabOrder);
    if (TakesFocusOrPassesIt(*last))
        return last;
    RCPtr<LControl> candidate = last;
    for (uint32_t step = 0; step < count; ++step) {
        candidate = FindNextFocusableChild(candidate, true);
        if (!candidate || candidate == last)
            return RCPtr<LControl>();
        if (TakesFocusOrPassesIt(*candidate))
            return candidate;
    }
    return RCPtr<LControl>();
}

RCPtr<LControl> LControl::FindFocusedChild() const {
    for (uint32_t index = m_children.GetCount(); index-- > 0;) {
        const RCPtr<LControl>& child = m_children.GetAt(index, kInsertionOrder);
        // Looks at direct children only; following the marks further down is left to the child
        // that is returned.
        if (child->m_hasFocus || child->m_containsFocus)
            return child;
    }
    return RCPtr<LControl>();
}

OVRESULT LControl::SetFocus(bool forward) {
    // Keeps the control alive in case a call below drops the last other reference to it.
    const RCPtr<LControl> self(this);
    const RCPtr<LRootWindow> rootWindow = GetRootWindowRef();
    // The present holder of the focus is asked before any mark changes, so a refusal leaves the
    // tree as it was.
    if (!m_hasFocus && rootWindow) {
        if (const RCPtr<LControl> focus = rootWindow->GetFocusControl(); focus && !focus->CanLoseFocus())
            return E_FAIL;
    }
    const bool canTake = CanTakeFocus();
    if (m_hasFocus && canTake)
        return S_OK;
    if (HasFocusableDescendant()) {
        // If the focus is already inside, it stays with the child that has it instead of jumping
        // to the first one. Only when that child can no longer take or pass the focus does the
        // search below start afresh.
        if (m_containsFocus) {
            const RCPtr<LControl> focused = FindFocusedChild();
            if (!focused)
                return E_FAIL;
            if (TakesFocusOrPassesIt(*focused))
                return focused->SetFocus(forward);
        }
        // Moving backward enters a container at its end, so that Shift and Tab visit the controls
        // in reverse.
        const RCPtr<LControl> child = forward ? GetFirstFocusableChild() : GetLastFocusableChild();
        return child ? child->SetFocus(forward) : E_FAIL;
    }
    if (canTake) {
        OVRESULT result = S_OK;
        m_hasFocus = true;
        // The focus was below this control, but nothing there can hold it any more. The old path
        // below is released; the ancestors are already marked, so SetContainsFocus is not needed.
        if (m_containsFocus) {
            m_containsFocus = false;
            const RCPtr<LControl> focused = FindFocusedChild();
            result = focused ? focused->OnFocusLost() : E_FAIL;
        } else if (const RCPtr<LControl> parent = m_parent) {
            parent->SetContainsFocus(self);
        }
        // Must follow the marking: SetContainsFocus clears the root window's focus control when an
        // ancestor held the focus, and would wipe out the new entry if it were set earlier.
        if (rootWindow)
            rootWindow->SetFocusControl(self);
        UpdateConditions();
        return result;
    }
    if (m_hasFocus)
        return E_FAIL;
    LControl* top = GetRootControl();
    // A top-level control that can neither take the focus nor pass it on would hand the request to itself.
    if (top == this)
        return m_containsFocus ? E_FAIL : 1;
    // This control cannot help, but the focus is somewhere in the tree, so the top is asked to
    // keep it or find it a new place. The answer 1 below means that nothing was done.
    if (top->m_hasFocus || top->m_containsFocus)
        return RCPtr<LControl>(top)->SetFocus(true);
    return 1;
}

void LControl::SetContainsFocus(const RCPtr<LControl>& pathChild) {
    const RCPtr<LControl> self(this);
    // The climb ends at the first ancestor that already contains the focus, and the old branch is
    // released there. If a1 in A has the focus and b1 in B takes it, B is marked, then the common
    // parent finds A marked beside B and calls A's OnFocusLost, which clears A and a1.
    if (m_containsFocus) {
        for (uint32_t index = m_children.GetCount(); index-- > 0;) {
            const RCPtr<LControl> child = m_children.GetAt(index, kInsertionOrder);
            if (child != pathChild && (child->m_hasFocus || child->m_containsFocus)) {
                child->OnFocusLost();
                break;
            }
        }
        return;
    }
    m_containsFocus = true;
    // An ancestor that held the focus itself now only contains it. Its own ancestors are marked
    // already, so there is no need to climb further.
    if (m_hasFocus) {
        m_hasFocus = false;
        if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef())
            rootWindow->ClearFocusControl();
        UpdateConditions();
        return;
    }
    // The ancestors first: the old focus is let go before any new mark is announced, and the marks are
    // announced from the top down.
    if (const RCPtr<LControl> parent = m_parent)
        parent->SetContainsFocus(self);
    UpdateConditions();
}

void LControl::LeaveFocusWay() {
    // Releasing from the topmost marked ancestor clears the whole path. Starting at this control
    // would leave m_containsFocus set on the ancestors with nothing focused below them.
    LControl* top = this;
    while (top->m_parent && top->m_parent->m_containsFocus)
        top = top->m_parent.Get();
    RCPtr<LControl>(top)->OnFocusLost();
}

int32_t LControl::OnFocusLost() {
    const RCPtr<LControl> self(this);
    if (m_hasFocus) {
        m_hasFocus = false;
        UpdateConditions();
        // The root window is cleared only if it still names this control, so an entry for another
        // control survives.
        if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef();
            rootWindow && rootWindow->GetFocusControl() == self)
            rootWindow->ClearFocusControl();
        return 1;
    }
    // Cleared before going down, so the mark is gone by the time descendants update their
    // conditions.
    m_containsFocus = false;
    const RCPtr<LControl> focused = FindFocusedChild();
    // The -1 stands for no marked child and turns into the answer 0; whatever a marked child
    // answers becomes 1.
    const int32_t result = focused ? focused->OnFocusLost() : -1;
    UpdateConditions();
    return result >= 0 ? 1 : 0;
}

OVRESULT LControl::TakeFocusOnClick(const RCPtr<LControl>&) {
    const RCPtr<LControl> self(this);
    // A click on a control that may not have the focus climbs to the nearest ancestor that may,
    // whose SetFocus can pass it down again. The result of SetFocus is dropped: a click answers
    // S_OK even if the focus did not move.
    if (!m_notFocusable && (!m_parent || m_focusScope || !m_parent->IsNotFocusable(true)))
        SetFocus(true);
    else if (const RCPtr<LControl> parent = m_parent)
        parent->TakeFocusOnClick(self);
    return S_OK;
}

OVRESULT LControl::SetNotFocusable(bool notFocusable) {
    // The flag and the sign of the tab stop express the same thing and are kept in step: a tab
    // stop of 3 becomes -3 when the control is made unfocusable. Without a layout only the flag
    // counts.
    const bool tabStopAgrees = !m_layout || (m_layout->tabStop < 0) == notFocusable;
    if (notFocusable == m_notFocusable && tabStopAgrees)
        return S_OK;
    const RCPtr<LControl> self(this);
    m_notFocusable = notFocusable;
    if (!tabStopAgrees)
        m_layout->tabStop = NegatedTabStop(m_layout->tabStop);
    const RCPtr<LControl> parent = m_parent;
    if (!parent)
        return S_OK;
    // Comes after the new tab stop is stored and before SetFocus, which reads the children in tab
    // order.
    parent->m_children.Changed();
    // A parent that held the focus for want of a focusable child gives it to this control. In the
    // opposite case the parent looks for another child or takes the focus itself.
    if (TakesFocusOrPassesIt(*this) && parent->m_hasFocus)
        SetFocus(true);
    else if (notFocusable && m_hasFocus)
        parent->SetFocus(true);
    return S_OK;
}

OVRESULT LControl::MoveFocus(const RCPtr<LKeyParam>& key) {
    if (!key)
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    const bool backward = (key->key.keyWord & KeyCode::kShift) != 0;
    const auto goUp = [&](const RCPtr<LKeyParam>& request) {
        if (const RCPtr<LControl> parent = m_parent)
            return parent->MoveFocus(request);
        if (const RCPtr<LRootWindow> rootWindow = m_rootWindow)
            rootWindow->CycleFocus(request);
        return S_OK;
    };
    // Ctrl leaves this container at once. The new request has no Ctrl bit, so the parent treats it
    // as a plain tab, and this control as its path entry makes the parent continue with the next
    // sibling.
    if ((key->key.keyWord & KeyCode::kCtrl) != 0) {
        const RCPtr<LKeyParam> leave = LKeyParam::Create(backward ? kBackwardTab : 9, 0, 0, 0);
        leave->path.Add(self);
        return goUp(leave);
    }
    const bool stayInside = key->stayInside != 0;
    const RCPtr<LControl>* last = LastOf(*key);
    RCPtr<LControl> start = last ? *last : RCPtr<LControl>();
    RCPtr<LControl> candidate = FindNextFocusableChild(start, backward);
    // Every round ends at the start or at a child that takes the focus; the bound guards the rest.
    for (uint32_t step = 0; step <= m_children.GetCount() + 1; ++step) {
        const int32_t candidatePlace = candidate ? IndexOfChild(candidate.Get(), kTabOrder) : 0;
        const int32_t startPlace = start ? IndexOfChild(start.Get(), kTabOrder) : 0;
        // Passing the end of the tab order shows in the places: with three children, forward from
        // place 2 leads to 0, and 0 <= 2 means wrapped. Unless the request must stay inside, it
        // then goes up.
        const bool wrapped = backward ? candidatePlace >= startPlace : candidatePlace <= startPlace;
        if (!candidate || candidate == start || (!stayInside && wrapped)) {
            if (stayInside)
                return S_OK;
            // The parent reads the last entry as its starting child, so this container has to be
            // added before the request is passed on.
            key->path.Add(self);
            return goUp(key);
        }
        if (TakesFocusOrPassesIt(*candidate))
            return candidate->SetFocus(!backward);
        // The walk skips children that take no input and would never meet such a start again, so
        // the first candidate becomes the mark at which the round ends.
        if (!start->TakesInput())
            start = candidate;
        candidate = FindNextFocusableChild(candidate, backward);
    }
    return S_OK;
}

OVRESULT LControl::SortByTabOrder(const RCPtr<LKeyParam>& key, const std::vector<RCPtr<LControl>>& items,
                                  std::vector<uint32_t>& output) {
    output.clear();
    struct Record {
        uint32_t item;
        int64_t key;
        bool focusable;
    };
    std::vector<Record> records;
    // Items that are not children get keys counting up from INT_MIN, which puts them before the
    // places from 0 up and keeps their given order.
    int64_t counter = INT_MIN;
    for (uint32_t index = 0; index < items.size(); ++index) {
        const RCPtr<LControl>& control = items[index];
        const int32_t place = control ? IndexOfChild(control.Get(), kTabOrder) : -1;
        records.push_back({index, place >= 0 ? place : counter++, control && !control->m_notFocusable});
    }
    // Items of equal keys keep their order, so that the result does not depend on the sort.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::tie(a.key, a.item) < std::tie(b.key, b.item);
    });
    const auto firstFocusable =
        std::find_if(records.begin(), records.end(), [](const Record& record) { return record.focusable; });
    // Unfocusable items are output only if they sort before the first focusable one; later ones
    // are left out, so output can be shorter than items.
    for (auto record = records.begin(); record != firstFocusable; ++record)
        output.push_back(record->item);
    const RCPtr<LControl>* last = key ? LastOf(*key) : nullptr;
    // Without a current child this is -1, so the children come first and focusable items that are
    // not children follow.
    const int64_t current = last ? IndexOfChild(last->Get(), kTabOrder) : -1;
    // The two loops rotate the order so that it starts after the current child: places 0 to 3 with
    // the current child at 1 give 2, 3, 0, 1.
    for (auto record = firstFocusable; record != records.end(); ++record) {
        if (record->focusable && record->key > current)
            output.push_back(record->item);
    }
    for (auto record = firstFocusable; record != records.end(); ++record) {
        if (record->focusable && record->key <= current)
            output.push_back(record->item);
    }
    return S_OK;
}

} // namespace OV
