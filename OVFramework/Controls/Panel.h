#pragma once

#include "OVFramework/Controls/ScrollView.h"
#include "OVFramework/Notification/NotificationHandler.h"

namespace OV {

// The plain container of the control set ("Framework.Panel", "Framework.ScrollChannel",
// "Framework.ComboSlider.DropDownPanel"): a scroll view whose extent follows its content, with no margins,
// until its owner says otherwise. It offers the keys its siblings do not want to its own children, and moves
// the focus among them with Tab; inside a parent, Tab leaves the panel at its last child instead of wrapping.
class LPanel : public LScrollView {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LPanel>(out, parent, descriptor);
    }

    LPanel(const RCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name, kAutoSizeBoth) {}

    // The scroll view's start; a panel with a parent then listens to the parent's sibling keys. E_FAIL when
    // the listening raised a runtime error.
    OVRESULT Initialize() override;
    // Inside a parent, the search does not wrap around: none past the last child (before the first).
    RCPtr<LControl> FindNextFocusableChild(const RCPtr<LControl>& child, bool backward) override;
    // The children first; then the parent, or at the top the window's keys and then the application's.
    OVRESULT HandleHotKey(const RCPtr<LKeyParam>& key) override;
    // The child after (before, with Shift) the one the key comes from; without one, or with Ctrl, the
    // parent moves on from the panel.
    OVRESULT MoveFocus(const RCPtr<LKeyParam>& key) override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LPanel() override = default;

private:
    // "NID_SIBLING_KEY" from the parent: the key goes on to the panel's children.
    int OnSiblingKeyNotification(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);

    RCPtr<LNotificationHandler<LPanel>> m_panelHandler;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LPanel);
