/*
 * Keeps a set of tab buttons and a set of pages in step by name. Initialize looks up both holders,
 * selects the first tab and only then hooks the button clicks; from then on a click comes through
 * Receive to OnTabClicked, which selects the tab and announces it. Selections by index and after a
 * new descriptor end in SelectTab too, which remembers the name for the next descriptor.
 */
#include "OVFramework/Controls/TabControl.h"

#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Notification/NotificationNames.h"

namespace OV {

OVRESULT LTabControl::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    // Read before the base call, which applies the descriptor: on the first one there is no
    // earlier selection to put back. The base result is returned whatever SelectTab answers.
    const bool skinChange = IsDescriptorApplied();
    const OVRESULT result = LPanel::ApplyDescriptor(descriptor);
    if (skinChange)
        SelectTab(m_selectedTab);
    return result;
}

OVRESULT LTabControl::Initialize() {
    if (Failed(LPanel::Initialize()))
        return E_FAIL;
    m_buttonHolder = FindChildByName(u"buttonHolder");
    m_pageHolder = FindChildByName(u"pageHolder");
    const OVRESULT selected = SelectTabByIndex(0);
    if (Failed(selected))
        return selected;
    m_tabHandler = LNotificationHandler<LTabControl>::Create(this);
    const LControl::ChildControlList& buttons = m_buttonHolder->GetChildren();
    // The order of this walk does not matter: each button gets the same handler, and OnTabClicked
    // tells them apart by the sender.
    for (uint32_t index = 0; index < buttons.GetCount(); ++index)
        m_tabHandler->RegisterHandler(&LTabControl::OnTabClicked, buttons.GetAt(index, kInsertionOrder),
                                      NID_LEFT_CLICK);
    return S_OK;
}

OVRESULT LTabControl::SelectTab(const WString& name) {
    if (!m_buttonHolder)
        return E_FAIL;
    const LControl::ChildControlList& buttons = m_buttonHolder->GetChildren();
    // Writes each button, not just the old and the new one, so a name that no button has turns
    // them all off.
    for (uint32_t index = buttons.GetCount(); index-- > 0;) {
        const RCPtr<LControl>& button = buttons.GetAt(index, kInsertionOrder);
        button->SetValue(button->GetName() == name ? 1.0 : 0.0);
    }
    if (!m_pageHolder)
        return E_FAIL;
    const LControl::ChildControlList& pages = m_pageHolder->GetChildren();
    for (uint32_t index = pages.GetCount(); index-- > 0;) {
        const RCPtr<LControl>& page = pages.GetAt(index, kInsertionOrder);
        page->SetVisible(page->GetName() == name);
    }
    m_selectedTab = name;
    return S_OK;
}

OVRESULT LTabControl::SelectTabByIndex(int32_t index) {
    if (!m_buttonHolder || index < 0 ||
        static_cast<uint32_t>(index) >= m_buttonHolder->GetChildren().GetCount())
        return E_FAIL;
    // The name is copied: selecting may change the tab order that the button is read from.
    const WString name =
        m_buttonHolder->GetChildren().GetAt(static_cast<uint32_t>(index), kTabOrder)->GetName();
    return SelectTab(name);
}

int32_t LTabControl::FindPageIndex(const WString& name) const {
    if (!m_pageHolder)
        return -1;
    const LControl::ChildControlList& pages = m_pageHolder->GetChildren();
    for (uint32_t index = pages.GetCount(); index-- > 0;) {
        if (pages.GetAt(index, kInsertionOrder)->GetName() == name)
            return static_cast<int32_t>(index);
    }
    return -1;
}

int LTabControl::OnTabClicked(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification>) {
    // Keeps the control alive to the end of the method, even if a listener drops the other
    // references while SendNotification runs.
    const RCPtr<LTabControl> self(this);
    auto* button = dynamic_cast<LControl*>(sender.Get());
    if (!button)
        return 1;
    SelectTab(button->GetName());
    // FindPageIndex answers an insertion index, so the page must be fetched with kInsertionOrder
    // too. The switch is done before the notification goes out, so listeners find the new page
    // showing.
    const int32_t page = FindPageIndex(m_selectedTab);
    RCPtr<LRefCountedObject> data;
    if (page >= 0)
        data = m_pageHolder->GetChildren().GetAt(static_cast<uint32_t>(page), kInsertionOrder);
    SendNotification(NID_TAB_SELECTED, data);
    return 1;
}

void LTabControl::Receive(const RCPtr<LNotificationDistributor>& sender,
                          const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_tabHandler, sender, notification))
        LPanel::Receive(sender, notification);
}

int32_t LTabControl::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_tabHandler, sender, id);
    return LPanel::Unsubscribe(sender, id);
}

} // namespace OV
