#pragma once

#include "OVFramework/Notification/NotificationDistributor.h"
#include "OVFramework/Utilities/Storage/RCPtrQueue.h"

#include <atomic>

namespace OV {

// Delivery later, on the thread that processes the queue: any thread posts, and Process hands each queued
// notification to the queue's distributor, which delivers it to its clients. Posting never calls a client.
//
// The posting receiver's link back to the queue counts as one internal reference of the queue; releasing
// the queue's last outside reference shuts it down.
class LNotificationQueue : public virtual LRefCountedObject {
public:
    class LPostingReceiver;

    static RCPtr<LNotificationQueue> Create();

    // Discards what is still queued, clearing each notification's mark.
    ~LNotificationQueue() override;

    // E_FAIL when a distributor is set already or the queue is shut down; 0 (and no change) for an empty
    // distributor. Counting the link as an internal reference is the caller's affair.
    OVRESULT SetDistributor(const RCPtr<LNotificationDistributor>& distributor);

    // 0 when queued; E_INVALIDARG for an empty notification or one queued already (anywhere); E_FAIL
    // without a distributor. Any thread.
    OVRESULT Post(const RCPtr<LNotification>& notification);
    // The same with the caller's reference, which the queue takes over when it queues the notification (the
    // pointer is then empty): a post without counting. A refused notification stays with the caller.
    OVRESULT Post(RCPtr<LNotification>&& notification);

    // Delivers the notifications queued when it starts (not those posted meanwhile), then "NID_IDLE" when
    // idle is true; a call made while the queue is being processed only delivers "NID_IDLE". Answers
    // whether notifications remain queued. A client that raises ends the drain: the notification being
    // delivered is dropped and the rest stay queued.
    bool Process(bool idle);

    // Drops every queued notification; answers whether some remain (posted meanwhile).
    bool DiscardAll();

    // Makes the queue inert: discards, lets go of the distributor and of the posting receiver.
    void Shutdown();

    // Empty after Shutdown. Any thread.
    RCPtr<LPostingReceiver> GetPostingReceiver() const;

    uint32_t GetQueuedCount() const { return m_queue.GetCount(); }

    // Shuts the queue down when the last outside reference goes.
    OVRESULT ReleaseInternalReferences() override;

protected:
    LNotificationQueue();

private:
    std::atomic<bool> m_processing{false};
    RCPtrQueue<LNotification, 256> m_queue;
    RCPtr<LNotificationDistributor> m_distributor; // under the queue mutex: posting threads read it
    RCPtr<LPostingReceiver> m_postingReceiver;     // likewise
    RCPtr<LNotification> m_idle;
};

// Turns a hand-over into a post: a copy of each notification it receives goes into its queue.
class LNotificationQueue::LPostingReceiver : public LNotificationReceiver {
public:
    explicit LPostingReceiver(const RCPtr<LNotificationQueue>& queue) : m_queue(queue) {}

    // Posts a new notification with the received one's identifier and data; nothing once the queue is
    // shut down.
    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    // A posting receiver is not a subscriber: E_FAIL.
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

private:
    friend class LNotificationQueue;

    RCPtr<LNotificationQueue> m_queue; // under the queue mutex
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LNotificationQueue);
OV_CLASS_TYPE_NAME(OV::LNotificationQueue::LPostingReceiver);
