/*
 * Shows a status text in a child label, set in one of two ways: SetStatusText writes it at once
 * and redraws, while PostStatusText queues a notification that is handled when the bar processes
 * its queue, on idle or before the next direct text. The bar acts as its own distributor and so is
 * linked to itself; ShutDownQueue has to undo that link on closing or release.
 */
#include "OVFramework/Controls/StatusBar.h"

#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Notification/NotificationNames.h"

namespace OV {

OVRESULT LStatusBar::OnIdle() {
    Process(false);
    return S_OK;
}

OVRESULT LStatusBar::Initialize() {
    const OVRESULT result = LControl::Initialize();
    const RCPtr<LStatusBar> self(this);
    m_statusHandler = LNotificationHandler<LStatusBar>::Create(this);
    m_statusHandler->RegisterHandler(&LStatusBar::OnSetStatusText, self, NID_SET_STATUS_TEXT,
                                     LNotificationDistributor::LatestOnly);
    // The reference is counted as internal only if the link was made, and the flag records that
    // for ShutDownQueue.
    if (SetDistributor(self) == S_OK) {
        AddInternalReference();
        m_linkedToItself.store(true);
    }
    BeginIdleProcessing();
    // Stays null when there is no such child: direct texts then fail, posted ones are dropped and
    // the text reads as empty.
    m_label = FindChildByName(u"label1");
    return result;
}

OVRESULT LStatusBar::ApplyCreateParams() {
    const OVRESULT result = LControl::ApplyCreateParams();
    // Set after the base has applied its parameters, so that they can't override it.
    SetNotFocusable(true);
    return result;
}

OVRESULT LStatusBar::LayoutParts() {
    m_height = GetRect().height;
    return S_OK;
}

OVRESULT LStatusBar::SetStatusText(const WString& text) {
    // Texts posted earlier are handled first; left in the queue, they would later replace this
    // newer one.
    Process(false);
    if (!m_label)
        return E_FAIL;
    m_label->SetValueFromText(text);
    if (const RCPtr<LRootWindow> window = GetRootWindowRef())
        window->RedrawNow();
    return S_OK;
}

OVRESULT LStatusBar::PostStatusText(const WString& text) {
    // The copy may share the caller's buffer: a shared buffer is never written, and its count is atomic.
    const RCPtr<LStringContent> content = LStringContent::Create(text);
    RCPtr<LNotification> notification;
    if (!LNotification::Create(notification, NID_SET_STATUS_TEXT, content))
        return E_FAIL;
    return Post(std::move(notification));
}

WString LStatusBar::GetStatusText() const {
    return m_label ? m_label->GetLocalizedString(u"LABEL") : WString();
}

int LStatusBar::OnSetStatusText(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    // Missing data or data of another type gives null and leaves the label as it is.
    const auto* text = dynamic_cast<const LStringContent*>(notification->GetData().Get());
    if (text && m_label)
        m_label->SetValueFromText(*text);
    return 1;
}

void LStatusBar::Receive(const RCPtr<LNotificationDistributor>& sender,
                         const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_statusHandler, sender, notification))
        LControl::Receive(sender, notification);
}

int32_t LStatusBar::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_statusHandler, sender, id);
    return LControl::Unsubscribe(sender, id);
}

OVRESULT LStatusBar::Close() {
    // Holds the bar until the base has closed, even if the queue gives up the last other
    // reference.
    const RCPtr<LStatusBar> self(this);
    ShutDownQueue();
    return LControl::Close();
}

void LStatusBar::ShutDownQueue() {
    // The link stops counting as internal before the queue lets go of it, so that letting go is not taken
    // for the release of the last outside reference.
    if (m_linkedToItself.exchange(false))
        RemoveInternalReference();
    // Runs on every call, whereas the exchange above lets the internal count be removed only once
    // when both Close and ReleaseInternalReferences come here.
    Shutdown();
}

OVRESULT LStatusBar::ReleaseInternalReferences() {
    ShutDownQueue();
    return LControl::ReleaseInternalReferences();
}

} // namespace OV
