#pragma once

#include "OVFramework/Notification/NotificationID.h"
#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <atomic>

namespace OV {

class LNotificationQueue;

// A message between parts of the system: an identifier and an optional data object (never the sender,
// which travels beside it). While recycling is on, a notification whose last reference goes is kept in a
// process-wide pool and handed out again by Create.
class LNotification : public virtual LRefCountedObject {
public:
    // Makes out a notification of the name's identifier carrying data, and answers out. Out is left empty
    // for a null or empty name.
    static RCPtr<LNotification>& Create(RCPtr<LNotification>& out, const char16_t* name,
                                        const RCPtr<LRefCountedObject>& data = nullptr);

    // Switching off destroys every pooled notification.
    static void SetPoolingEnabled(bool on);
    static uint32_t GetPooledCount();

    // Returns the notification to the pool when the reference released is the last one.
    int32_t Release() override;

    NotificationID GetID() const { return m_id; }
    const RCPtr<LRefCountedObject>& GetData() const { return m_data; }
    // True from the moment a queue accepted the notification until it has delivered or discarded it.
    bool IsQueued() const { return m_queued.load(std::memory_order_acquire); }

private:
    friend class LNotificationQueue;

    LNotification() = default;

    void SetQueued(bool queued) { m_queued.store(queued, std::memory_order_release); }
    // Drops the data object and, while recycling is on, keeps the notification in the pool with the last
    // reference, which its holder hands over; false when it is not pooled. A notification that a queue still
    // holds is never pooled: its identifier and data stay as they are.
    static bool ReturnToPool(LNotification* notification);

    NotificationID m_id = nullptr;
    RCPtr<LRefCountedObject> m_data;
    std::atomic<bool> m_queued{false};
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LNotification);
