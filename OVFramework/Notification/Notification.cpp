#include "OVFramework/Notification/Notification.h"

#include "OVFramework/Notification/NotificationLocks.h"
#include "OVFramework/ObjectBase/MutexLock.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"

namespace OV {

namespace {

std::atomic<bool> poolingEnabled{false};

// A stack of notifications kept for reuse, guarded by the identifier lock. Never destroyed, like the
// lock itself, so that notifications released during the program's exit still find it.
RCPtrArray<LNotification, 1, 0>& Pool() {
    static auto* pool = new RCPtrArray<LNotification, 1, 0>();
    return *pool;
}

} // namespace

RCPtr<LNotification>& LNotification::Create(RCPtr<LNotification>& out, const char16_t* name,
                                            const RCPtr<LRefCountedObject>& data) {
    out = nullptr;
    const NotificationID id = InternNotificationID(name);
    if (!id)
        return out;
    if (poolingEnabled.load()) {
        MutexLock guard(&GetNotificationIDLock());
        if (Pool().RemoveLast(out) < 0)
            out = RCPtr<LNotification>(new LNotification());
    } else {
        out = RCPtr<LNotification>(new LNotification());
    }
    // Pooled notifications are never queued and hold no data, so every one is set afresh.
    out->m_id = id;
    out->m_data = data;
    return out;
}

void LNotification::SetPoolingEnabled(bool on) {
    poolingEnabled.store(on);
    if (on)
        return;
    // Each pooled notification loses the pool's reference outside the lock; with recycling off, that
    // destroys it.
    RCPtr<LNotification> pooled;
    for (;;) {
        {
            MutexLock guard(&GetNotificationIDLock());
            if (Pool().RemoveLast(pooled) < 0)
                return;
        }
        pooled = nullptr;
    }
}

uint32_t LNotification::GetPooledCount() {
    MutexLock guard(&GetNotificationIDLock());
    return Pool().GetCount();
}

void LNotification::ReturnToPool(LNotification* notification) {
    if (notification->IsQueued())
        return;
    notification->m_data = nullptr;
    // Tested under the lock that switching pooling off empties the pool with, so nothing is pooled after.
    MutexLock guard(&GetNotificationIDLock());
    if (poolingEnabled.load())
        Pool().Add(RCPtr<LNotification>(notification));
}

int32_t LNotification::Release() {
    bool idle = false;
    if (GetReferenceCount() == 1 && m_recycling.compare_exchange_strong(idle, true)) {
        ReturnToPool(this);
        m_recycling.store(false);
    }
    return LRefCountedObject::Release();
}

} // namespace OV
