#include "OVFramework/Notification/NotificationDistributor.h"

#include "OVFramework/Notification/NotificationLocks.h"
#include "OVFramework/ObjectBase/DebugReport.h"
#include "OVFramework/ObjectBase/MutexLock.h"

#include <algorithm>
#include <unordered_map>

namespace OV {

namespace {

using Pool = LNotificationDistributor::LNotificationClientPool;
using ClientInfo = LNotificationDistributor::LNotificationRegisteredClientInfo;

// The distributors that hold registrations. Each entry is a reference counted as internal, so that a
// distributor with registrations outlives its outside references only until they are gone. Registrations
// change on whatever thread subscribes or releases, so the list has a lock of its own. Both live until
// the process ends.
struct DistributorList {
    Mutex lock;
    std::unordered_map<const LNotificationDistributor*, RCPtr<LNotificationDistributor>> distributors;
};

DistributorList& Distributors() {
    static auto* list = new DistributorList();
    return *list;
}

} // namespace

RCPtr<LNotificationDistributor> LNotificationDistributor::Create() {
    return RCPtr<LNotificationDistributor>(new LNotificationDistributor());
}

void LNotificationDistributor::EnableLock() {
    if (!m_lock)
        m_lock = std::make_unique<Mutex>();
}

OVRESULT LNotificationDistributor::Notify(const RCPtr<LNotification>& notification) {
    // A client may drop the last other reference, and the lock must be given back before the distributor
    // is destroyed.
    const RCPtr<LNotificationDistributor> self(this);
    return Deliver(self, notification);
}

OVRESULT LNotificationDistributor::Deliver(const RCPtr<LNotificationDistributor>& distributor,
                                           const RCPtr<LNotification>& notification) {
    if (!notification)
        return E_INVALIDARG;
    MutexLock guard(distributor->GetLock());
    // Pools stay until the distributor goes, which the caller holds.
    Pool* pool = distributor->FindPool(notification->GetID());
    if (!pool)
        return S_FALSE;
    return pool->NotifyClients(distributor, notification);
}

RCPtr<Pool> LNotificationDistributor::FindClientPool(NotificationID id) const {
    return RCPtr<Pool>(FindPool(id));
}

Pool* LNotificationDistributor::FindPool(NotificationID id) const {
    for (uint32_t index = m_pools.GetCount(); index-- > 0;) {
        Pool* pool = m_pools.GetItem(index)->Get();
        if (pool->GetID() == id)
            return pool;
    }
    return nullptr;
}

OVRESULT LNotificationDistributor::RegisterClient(const RCPtr<LNotificationReceiver>& receiver,
                                                  const char16_t* name, int32_t flags) {
    if (!receiver)
        return E_INVALIDARG;
    const NotificationID id = InternNotificationID(name);
    if (!id)
        return S_FALSE;
    MutexLock guard(GetLock());
    RCPtr<Pool> pool = FindClientPool(id);
    const bool registered = pool && pool->IndexOfClient(receiver.Get()) >= 0;
    if (!pool) {
        pool = Pool::Create(id);
        MutexLock queueGuard(&GetNotificationQueueMutex());
        m_pools.Add(pool);
    }
    pool->SetClientFlags(receiver, flags);
    if (!registered)
        AddRegistration();
    return registered ? S_FALSE : S_OK;
}

OVRESULT LNotificationDistributor::UnregisterClient(const RCPtr<LNotificationReceiver>& receiver,
                                                    const char16_t* name) {
    const NotificationID id = InternNotificationID(name);
    if (!receiver || !id)
        return E_INVALIDARG;
    // Held past the guard: the last reference may go with the registration.
    const RCPtr<LNotificationDistributor> self(this);
    MutexLock guard(GetLock());
    const RCPtr<Pool> pool = FindClientPool(id);
    if (!pool || pool->RemoveClient(receiver.Get()) != S_OK)
        return S_FALSE;
    DropRegistration();
    return S_OK;
}

int32_t LNotificationDistributor::UnregisterClient(const RCPtr<LNotificationReceiver>& receiver) {
    if (!receiver)
        return E_INVALIDARG;
    const RCPtr<LNotificationDistributor> self(this);
    MutexLock guard(GetLock());
    int32_t removed = 0;
    for (uint32_t index = m_pools.GetCount(); index-- > 0;) {
        const RCPtr<Pool> pool = *m_pools.GetItem(index);
        if (pool->RemoveClient(receiver.Get()) == S_OK) {
            DropRegistration();
            ++removed;
        }
    }
    return removed;
}

OVRESULT LNotificationDistributor::UnregisterAllClients() {
    const RCPtr<LNotificationDistributor> self(this);
    MutexLock guard(GetLock());
    for (uint32_t poolIndex = m_pools.GetCount(); poolIndex-- > 0;) {
        const RCPtr<Pool> pool = *m_pools.GetItem(poolIndex);
        // Each call removes the registration just visited, or newer ones as well.
        uint32_t index = pool->GetClientCount();
        while (index > 0) {
            --index;
            const RCPtr<LNotificationReceiver> client = pool->GetClientInfo(index).GetClient();
            // A client that fails to leave stays registered; the others are still asked.
            try {
                client->Unsubscribe(self, pool->GetID());
            } catch (...) {
                ReportCaughtException(DynamicTypeName(typeid(*client)) + " did not unsubscribe");
            }
            index = std::min(index, pool->GetClientCount());
        }
    }
    return S_OK;
}

bool LNotificationDistributor::IsClientRegistered(const RCPtr<LNotificationReceiver>& receiver) const {
    MutexLock guard(GetLock());
    for (uint32_t index = 0; index < m_pools.GetCount(); ++index) {
        if ((*m_pools.GetItem(index))->IndexOfClient(receiver.Get()) >= 0)
            return true;
    }
    return false;
}

OVRESULT LNotificationDistributor::GetClientFlags(const RCPtr<LNotificationReceiver>& receiver,
                                                  const char16_t* name, int32_t& flags) const {
    const NotificationID id = InternNotificationID(name);
    if (!id)
        return E_FAIL;
    MutexLock guard(GetLock());
    const RCPtr<Pool> pool = FindClientPool(id);
    const int32_t index = pool ? pool->IndexOfClient(receiver.Get()) : -1;
    if (index < 0)
        return E_FAIL;
    flags = pool->GetClientInfo(static_cast<uint32_t>(index)).GetFlags();
    return S_OK;
}

void LNotificationDistributor::SetLatestPending(const RCPtr<LNotification>& notification,
                                                RCPtrArray<LNotification, 1, 0>& replaced) {
    if (Pool* pool = FindPool(notification->GetID()))
        pool->SetLatestPending(notification, replaced);
}

void LNotificationDistributor::AddRegistration() {
    AddRef();
    AddInternalReference();
    if (++m_registrations != 1)
        return;
    DistributorList& list = Distributors();
    MutexLock guard(&list.lock);
    list.distributors.emplace(this, RCPtr<LNotificationDistributor>(this));
    AddInternalReference();
}

// The caller holds a reference of its own, so the releases here never destroy the distributor.
void LNotificationDistributor::DropRegistration() {
    if (--m_registrations == 0) {
        decltype(DistributorList::distributors)::node_type entry;
        DistributorList& list = Distributors();
        {
            MutexLock guard(&list.lock);
            entry = list.distributors.extract(this);
        }
        RemoveInternalReference();
    }
    RemoveInternalReference();
    Release();
}

RCPtr<Pool> Pool::Create(NotificationID id) {
    return RCPtr<Pool>(new LNotificationClientPool(id));
}

OVRESULT Pool::NotifyClients(const RCPtr<LNotificationDistributor>& sender,
                             const RCPtr<LNotification>& notification) {
    const int32_t count = static_cast<int32_t>(GetClientCount());
    if (count == 0)
        return S_FALSE;
    for (int32_t index = count - 1; index >= 0;)
        index = NotifyClientAt(sender, index, notification) - 1;
    return S_OK;
}

int32_t Pool::NotifyClientAt(const RCPtr<LNotificationDistributor>& sender, int32_t index,
                             const RCPtr<LNotification>& notification) {
    if (index < 0)
        return index;
    if (static_cast<uint32_t>(index) >= GetClientCount())
        return static_cast<int32_t>(GetClientCount());
    // The registration is read before the call only: the client may end it during the call.
    ClientInfo& info = **m_clients.GetItem(static_cast<uint32_t>(index));
    if (info.IsLatestOnly()) {
        // Only the newest notification posted for this client is handed over; it is taken off the
        // registration before the call.
        RCPtr<LNotification> pending;
        {
            MutexLock guard(&GetNotificationQueueMutex());
            if (!notification || info.m_pending != notification)
                return index;
            pending = std::move(info.m_pending);
        }
    }
    // Holding the client keeps it alive through the call, even if it unregisters itself.
    const RCPtr<LNotificationReceiver> client = info.GetClient();
    m_currentIndex = index;
    client->Receive(sender, notification);
    // Removals during the call moved the current index; a nested delivery may have left it anywhere.
    return std::min(m_currentIndex, static_cast<int32_t>(GetClientCount()));
}

int32_t Pool::IndexOfClient(const LNotificationReceiver* receiver) const {
    for (uint32_t index = m_clients.GetCount(); index-- > 0;) {
        if ((*m_clients.GetItem(index))->GetClient().Get() == receiver)
            return static_cast<int32_t>(index);
    }
    return -1;
}

OVRESULT Pool::SetClientFlags(const RCPtr<LNotificationReceiver>& receiver, int32_t flags) {
    if (!receiver)
        return E_INVALIDARG;
    MutexLock guard(&GetNotificationQueueMutex());
    int32_t poolFlags = 0;
    bool found = false;
    for (uint32_t index = m_clients.GetCount(); index-- > 0;) {
        ClientInfo& info = **m_clients.GetItem(index);
        if (info.GetClient() == receiver) {
            if (info.m_flags == flags)
                return S_OK;
            info.m_flags = flags;
            found = true;
        }
        poolFlags |= info.m_flags;
    }
    if (found) {
        m_flags = poolFlags;
        return S_OK;
    }
    m_clients.Add(RCPtr<ClientInfo>(new ClientInfo(receiver, flags)));
    m_flags |= flags;
    return S_OK;
}

OVRESULT Pool::RemoveClient(const LNotificationReceiver* receiver) {
    const int32_t index = IndexOfClient(receiver);
    if (index < 0)
        return S_FALSE;
    // The registration's client and pending references go once the queue mutex is given back.
    RCPtr<ClientInfo> removed;
    {
        MutexLock guard(&GetNotificationQueueMutex());
        m_clients.RemoveItem(static_cast<uint32_t>(index), removed);
    }
    if (index < m_currentIndex)
        --m_currentIndex;
    return S_OK;
}

void Pool::SetLatestPending(const RCPtr<LNotification>& notification,
                            RCPtrArray<LNotification, 1, 0>& replaced) {
    if ((m_flags & LatestOnly) == 0)
        return;
    for (uint32_t index = m_clients.GetCount(); index-- > 0;) {
        ClientInfo& info = **m_clients.GetItem(index);
        if (!info.IsLatestOnly())
            continue;
        if (info.m_pending)
            replaced.Add(info.m_pending);
        info.m_pending = notification;
    }
}

} // namespace OV
