#include "OVFramework/Notification/Notification.h"

#include "OVFramework/Notification/NotificationLocks.h"
#include "OVFramework/ObjectBase/MutexLock.h"

#include <vector>

namespace OV {

namespace {

std::atomic<bool> poolingEnabled{false};

// A stack of notifications kept for reuse, guarded by the identifier lock; each one holds the reference that
// its last holder gave up, so that going into the pool and out of it again changes no count. Never destroyed,
// like the lock itself, so that notifications released during the program's exit still find it.
std::vector<LNotification*>& RecyclePool() {
    static auto* pool = new std::vector<LNotification*>();
    return *pool;
}

} // namespace

RCPtr<LNotification>& LNotification::Create(RCPtr<LNotification>& out, const char16_t* name,
                                            const RCPtr<LRefCountedObject>& data) {
    out = nullptr;
    {
        // One hold of the identifier lock for the name and the pool.
        MutexLock guard(&GetNotificationIDLock());
        const NotificationID id = InternNotificationID(name);
        if (!id)
            return out;
        if (poolingEnabled.load() && !RecyclePool().empty()) {
            out = RCPtr<LNotification>::Adopt(RecyclePool().back());
            RecyclePool().pop_back();
        }
        if (!out)
            out = RCPtr<LNotification>(new LNotification());
        // Pooled notifications are never queued and hold no data, so every one is set afresh.
        out->m_id = id;
    }
    out->m_data = data;
    return out;
}

void LNotification::SetPoolingEnabled(bool on) {
    poolingEnabled.store(on);
    if (on)
        return;
    // Each pooled notification loses the pool's reference outside the lock; with recycling off, that
    // destroys it.
    for (;;) {
        LNotification* pooled = nullptr;
        {
            MutexLock guard(&GetNotificationIDLock());
            if (RecyclePool().empty())
                return;
            pooled = RecyclePool().back();
            RecyclePool().pop_back();
        }
        pooled->Release();
    }
}

uint32_t LNotification::GetPooledCount() {
    MutexLock guard(&GetNotificationIDLock());
    return static_cast<uint32_t>(RecyclePool().size());
}

bool LNotification::ReturnToPool(LNotification* notification) {
    if (notification->IsQueued())
        return false;
    notification->m_data = nullptr;
    // Tested under the lock that switching pooling off empties the pool with, so nothing is pooled after.
    MutexLock guard(&GetNotificationIDLock());
    if (!poolingEnabled.load())
        return false;
    RecyclePool().push_back(notification);
    return true;
}

int32_t LNotification::Release() {
    // The holder of the last reference is the only one: its reference goes into the pool as it is.
    if (GetReferenceCount() == 1 && poolingEnabled.load(std::memory_order_relaxed) && ReturnToPool(this))
        return 1;
    return LRefCountedObject::Release();
}

} // namespace OV
