/*
 * Passes keys and focus moves up through nested panels. A panel with a parent listens for the
 * parent's sibling-key notifications and answers them with OnSiblingKey, the same method it tries
 * first on a hot key before handing it to the parent. MoveFocus searches the panel's own children
 * and then climbs too. The key's path records the panels passed on the way, so that a parent can
 * continue from the child the key came from.
 */
#include "OVFramework/Controls/Panel.h"

#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/Exception.h"

#include <stdexcept>

namespace OV {

OVRESULT LPanel::Initialize() {
    const OVRESULT result = LScrollView::Initialize();
    const RCPtr<LControl> parent = GetParent();
    if (Failed(result) || !parent)
        return result;
    // Only reached with a parent: a top-level panel creates no handler here and returns the base's
    // result unchanged.
    m_panelHandler = LNotificationHandler<LPanel>::Create(this);
    try {
        ThrowIfFailed(
            m_panelHandler->RegisterHandler(&LPanel::OnSiblingKeyNotification, parent, NID_SIBLING_KEY),
            {"OV::LPanel::Initialize", "Controls\\Panel", 37});
    } catch (const std::runtime_error&) {
        // The exception ends here, so the caller sees a plain E_FAIL.
        return E_FAIL;
    }
    return S_OK;
}

int LPanel::OnSiblingKeyNotification(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    auto* sibling = notification ? dynamic_cast<LSiblingKeyParam*>(notification->GetData().Get()) : nullptr;
    if (!sibling)
        return 1;
    // OnSiblingKey works on a new key object; only its result goes back to the sender, through the
    // shared parameter.
    const RCPtr<LKeyParam> key =
        LKeyParam::Create(sibling->key.keyWord, sibling->key.sideModifiers, sibling->key.keyData, 1);
    sibling->result = OnSiblingKey(key);
    return 1;
}

// Inside a parent the search must not wrap round. Going forward from tab index 4, a find at index
// 0 is dropped and null returned, which lets MoveFocus go on to the parent. A top-level panel
// keeps the wrapped find.
RCPtr<LControl> LPanel::FindNextFocusableChild(const RCPtr<LControl>& child, bool backward) {
    const RCPtr<LControl> found = LScrollView::FindNextFocusableChild(child, backward);
    if (!found || !GetParent())
        return found;
    const int32_t from = IndexOfChild(child.Get(), kTabOrder);
    const int32_t to = IndexOfChild(found.Get(), kTabOrder);
    return (backward ? to < from : to > from) ? found : RCPtr<LControl>();
}

OVRESULT LPanel::HandleHotKey(const RCPtr<LKeyParam>& key) {
    const RCPtr<LControl> parent = GetParent();
    // At the top, the window's keys come before the application's, as for any top-level control.
    if (!parent)
        return LScrollView::HandleHotKey(key);
    if (!key)
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    const OVRESULT result = OnSiblingKey(key);
    // 1 means the key was not handled and may climb; any other result, failures included, ends the
    // search here.
    if (result != 1)
        return result;
    key->path.Add(self);
    return parent->HandleHotKey(key);
}

OVRESULT LPanel::MoveFocus(const RCPtr<LKeyParam>& key) {
    if (!key)
        return E_INVALIDARG;
    const RCPtr<LControl> self(this);
    // With Ctrl held the panel's own children are passed over and the move goes straight to the
    // parent.
    if ((key->key.keyWord & KeyCode::kCtrl) == 0) {
        const bool backward = (key->key.keyWord & KeyCode::kShift) != 0;
        const uint32_t visited = key->path.GetCount();
        // The last entry of the path is where the key came from; with an empty path the search
        // starts from no child.
        const RCPtr<LControl> start = visited > 0 ? *key->path.GetItem(visited - 1) : RCPtr<LControl>();
        RCPtr<LControl> candidate = FindNextFocusableChild(start, backward);
        // A start that takes no input is skipped by the search, which then may never come back to it: one
        // round of the children is all there is to look at.
        const uint32_t children = GetChildren().GetCount();
        for (uint32_t step = 0; step < children && candidate && candidate != start; ++step) {
            if (candidate->CanTakeFocus() || candidate->HasFocusableDescendant())
                return candidate->SetFocus(!backward);
            candidate = FindNextFocusableChild(candidate, backward);
        }
    }
    // Must come before the parent's call, which reads this entry as its starting point.
    key->path.Add(self);
    if (const RCPtr<LControl> parent = GetParent())
        return parent->MoveFocus(key);
    // With no parent left the move ends as a success, even though no control took the focus.
    return S_OK;
}

void LPanel::Receive(const RCPtr<LNotificationDistributor>& sender,
                     const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_panelHandler, sender, notification))
        LScrollView::Receive(sender, notification);
}

// The class's own entry is dropped first, then the base always gets the call for its part.
int32_t LPanel::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_panelHandler, sender, id);
    return LScrollView::Unsubscribe(sender, id);
}

} // namespace OV
