#include "OVFramework/Notification/NotificationQueue.h"

#include "OVFramework/Notification/NotificationLocks.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Notification/NotificationWake.h"
#include "OVFramework/ObjectBase/DebugReport.h"
#include "OVFramework/ObjectBase/MutexLock.h"

namespace OV {

namespace {

// Clears a flag however the scope is left.
class FlagScope {
public:
    explicit FlagScope(std::atomic<bool>& flag) : m_flag(flag) {}
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    ~FlagScope() { m_flag.store(false); }

private:
    std::atomic<bool>& m_flag;
};

} // namespace

RCPtr<LNotificationQueue> LNotificationQueue::Create() {
    return RCPtr<LNotificationQueue>(new LNotificationQueue());
}

LNotificationQueue::LNotificationQueue() : m_queue(&GetNotificationQueueMutex(), 256) {
    LNotification::Create(m_idle, NID_IDLE);
    // Last, so that nothing can fail once the receiver holds the queue.
    m_postingReceiver = RCPtr<LPostingReceiver>(new LPostingReceiver(RCPtr<LNotificationQueue>(this)));
    AddInternalReference();
}

LNotificationQueue::~LNotificationQueue() {
    DiscardAll();
}

OVRESULT LNotificationQueue::SetDistributor(const RCPtr<LNotificationDistributor>& distributor) {
    MutexLock guard(&GetNotificationQueueMutex());
    if (m_distributor || !m_postingReceiver)
        return E_FAIL;
    m_distributor = distributor;
    return S_OK;
}

OVRESULT LNotificationQueue::Post(const RCPtr<LNotification>& notification) {
    RCPtr<LNotification> reference = notification;
    return Post(std::move(reference));
}

OVRESULT LNotificationQueue::Post(RCPtr<LNotification>&& notification) {
    if (!notification)
        return E_INVALIDARG;
    // Pending notifications replaced here are released once the mutex is given back: a release may
    // recycle, which takes the identifier lock.
    RCPtrArray<LNotification, 1, 0> replaced;
    MutexLock guard(&GetNotificationQueueMutex());
    if (notification->IsQueued())
        return E_INVALIDARG;
    if (!m_distributor)
        return E_FAIL;
    m_distributor->SetLatestPending(notification, replaced);
    LNotification& queued = *notification;
    m_queue.Enqueue(std::move(notification));
    // Marked only once the ring holds it: a failed enqueue leaves the notification as it was.
    queued.SetQueued(true);
    NotificationWake::Posted();
    return S_OK;
}

bool LNotificationQueue::Process(bool idle) {
    // A client may let go of the queue's last outside reference while it is delivered to.
    const RCPtr<LNotificationQueue> self(this);
    RCPtr<LNotificationDistributor> distributor;
    {
        MutexLock guard(&GetNotificationQueueMutex());
        distributor = m_distributor;
    }
    RCPtr<LNotification> delivering; // released after the flag is cleared
    // Tested and set in one step, so that two threads never both drain.
    if (!m_processing.exchange(true)) {
        FlagScope processing(m_processing);
        // A client, or another thread, may shut the queue down or empty it meanwhile: the drain then ends
        // early. Each check and take is one step of the ring.
        for (uint32_t remaining = m_queue.GetCount();
             remaining > 0 && distributor && m_queue.TryDequeue(delivering); --remaining) {
            try {
                LNotificationDistributor::Deliver(distributor, delivering);
            } catch (...) {
                delivering->SetQueued(false);
                throw;
            }
            delivering->SetQueued(false);
        }
    }
    if (idle && distributor)
        LNotificationDistributor::Deliver(distributor, m_idle);
    return m_queue.GetCount() != 0;
}

bool LNotificationQueue::DiscardAll() {
    RCPtr<LNotification> discarded;
    for (uint32_t remaining = m_queue.GetCount(); remaining > 0 && m_queue.TryDequeue(discarded);
         --remaining) {
        discarded->SetQueued(false);
        // Letting go of a notification may destroy its data: a failure there leaves the rest to be dropped.
        try {
            discarded = nullptr;
        } catch (...) {
            ReportCaughtException("A discarded notification");
        }
    }
    return m_queue.GetCount() != 0;
}

void LNotificationQueue::Shutdown() {
    RCPtr<LNotificationDistributor> distributor;
    RCPtr<LPostingReceiver> receiver;
    RCPtr<LNotificationQueue> backLink;
    {
        MutexLock guard(&GetNotificationQueueMutex());
        distributor = std::move(m_distributor);
        receiver = std::move(m_postingReceiver);
        if (receiver)
            backLink = std::move(receiver->m_queue);
    }
    // Only now: without its distributor the queue refuses posts, so none can slip in behind the discard.
    DiscardAll();
    if (!backLink)
        return;
    // The internal reference goes before the back link itself, so that letting go of the link is not
    // taken for the release of the queue's last outside reference.
    RemoveInternalReference();
    backLink = nullptr;
    receiver = nullptr;
    distributor = nullptr;
}

RCPtr<LNotificationQueue::LPostingReceiver> LNotificationQueue::GetPostingReceiver() const {
    MutexLock guard(&GetNotificationQueueMutex());
    return m_postingReceiver;
}

OVRESULT LNotificationQueue::ReleaseInternalReferences() {
    // Runs under a release, often in a destructor: what fails here is reported, not raised.
    try {
        Shutdown();
    } catch (...) {
        ReportCaughtException(DynamicTypeName(typeid(*this)) + " did not shut down cleanly");
    }
    return LRefCountedObject::ReleaseInternalReferences();
}

void LNotificationQueue::LPostingReceiver::Receive(const RCPtr<LNotificationDistributor>&,
                                                   const RCPtr<LNotification>& notification) {
    RCPtr<LNotificationQueue> queue;
    {
        MutexLock guard(&GetNotificationQueueMutex());
        queue = m_queue;
    }
    if (!queue || !notification)
        return;
    RCPtr<LNotification> copy;
    if (LNotification::Create(copy, notification->GetID(), notification->GetData()))
        queue->Post(std::move(copy));
}

int32_t LNotificationQueue::LPostingReceiver::Unsubscribe(const RCPtr<LNotificationDistributor>&,
                                                          NotificationID) {
    return E_FAIL;
}

} // namespace OV
