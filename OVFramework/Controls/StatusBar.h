#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/Notification/NotificationHandler.h"
#include "OVFramework/Notification/NotificationQueue.h"

#include <atomic>

namespace OV {

// A status line ("Framework.StatusBar") whose text any thread may post; its child "label1" shows it. Posted
// texts wait in the status bar's own queue and reach the label on the UI thread at the next idle pass, only
// the newest of a burst. Everything but PostStatusText is UI-thread only.
//
// A worker may hold the status bar while it posts, but the control must die on the UI thread: a worker gives
// its reference back before the window closes. Once the status bar is closed, or the window has let go of it,
// its queue is shut down and every later post answers E_FAIL.
class LStatusBar : public LControl, public LNotificationQueue {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LStatusBar>(out, parent, descriptor);
    }

    LStatusBar(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    // Applies what was posted since the last pass.
    OVRESULT OnIdle() override;
    // Its own part in the idle passes only drains its queue, and a post wakes the loop: passes are needed
    // while the queue holds a text, or for idle work besides that part.
    bool NeedsIdlePasses() const override { return GetQueuedCount() > 0 || GetIdleCounter() > 1; }
    // Listens to its own queue, newest text only, and takes idle passes; finds "label1".
    OVRESULT Initialize() override;
    // Never focusable.
    OVRESULT ApplyCreateParams() override;
    // Keeps the height that the layout gave it.
    OVRESULT LayoutParts() override;
    // A closed status bar takes no idle passes: its queue is shut down, so that posts fail instead of piling
    // up.
    OVRESULT Close() override;

    // UI thread: the posted texts first, so that none of them overwrites this one later; then the text and an
    // immediate repaint of the window. E_FAIL without "label1".
    OVRESULT SetStatusText(const WString& text);
    // Any thread: queues a copy of the text. E_FAIL once the queue is shut down.
    OVRESULT PostStatusText(const WString& text);
    // The label's own "LABEL" string, whatever it shows now; empty without "label1".
    WString GetStatusText() const;
    // The status bar's height as of its last layout; 0 before.
    double GetHeight() const { return m_height; }

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;
    // Shuts the queue down (what is queued is dropped) and lets go of the link to itself, then the control's.
    OVRESULT ReleaseInternalReferences() override;

protected:
    ~LStatusBar() override = default;

private:
    // Drops what is queued, the queue's link to the status bar and the posting receiver; posts fail from then
    // on.
    void ShutDownQueue();
    // "NID_SET_STATUS_TEXT" from the own queue: the posted text goes to the label.
    int OnSetStatusText(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);

    RCPtr<LNotificationHandler<LStatusBar>> m_statusHandler;
    RCPtr<LControl> m_label;
    double m_height = 0;
    // The queue delivers through the status bar itself: a reference counted as internal.
    std::atomic<bool> m_linkedToItself{false};
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LStatusBar);
