#pragma once

#include "OVFramework/Controls/Panel.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace OV {

// Pages switched by tab buttons ("Framework.TabControl"): the panel "buttonHolder" holds the tab buttons, the
// panel "pageHolder" the pages, and a button and a page belong together by name (case-sensitive). The
// selected tab's button is on (value 1) and its page shows; every other button is off and every other page
// hidden. Only a click on a tab sends "NID_TAB_SELECTED", with the selected page (none when no page has the
// name) as its data.
class LTabControl : public LPanel {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LTabControl>(out, parent, descriptor);
    }

    LTabControl(const RCPtr<LControl>& parent, const WString& name) : LPanel(parent, name) {}

    // A new skin keeps the selected tab.
    OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) override;
    // Selects the first tab in tab order, without a notification, and listens to the tab buttons' clicks.
    // E_FAIL without holders or without a tab button.
    OVRESULT Initialize() override;

    // E_FAIL when a holder is missing (a missing page holder after the buttons were set).
    OVRESULT SelectTab(const WString& name);
    // The tab of the button at the index in tab order; E_FAIL without a button holder or for an index
    // outside the buttons.
    OVRESULT SelectTabByIndex(int32_t index);
    // The insertion index of the page of the name; -1 for none or without a page holder.
    int32_t FindPageIndex(const WString& name) const;
    const WString& GetSelectedTabName() const { return m_selectedTab; }

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LTabControl() override = default;

private:
    // "NID_LEFT_CLICK" of a tab button: its tab, announced.
    int OnTabClicked(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);

    RCPtr<LNotificationHandler<LTabControl>> m_tabHandler;
    RCPtr<LPanel> m_buttonHolder;
    RCPtr<LPanel> m_pageHolder;
    WString m_selectedTab;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LTabControl);
