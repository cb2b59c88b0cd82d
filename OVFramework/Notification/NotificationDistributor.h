#pragma once

#include "OVFramework/Notification/NotificationReceiver.h"
#include "OVFramework/ObjectBase/Mutex.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"

#include <memory>

namespace OV {

// A source of notifications: delivers each one at once, on the calling thread, to the receivers registered
// for its identifier, the most recent registration first.
//
// Every registration holds a reference to its receiver and one to the distributor, the latter counted as
// an internal reference, so a plain distributor stays alive while clients are registered with it; a
// client's cycle falls apart when the client's last outside reference goes. Objects that are distributors
// of their own kind (centres, root windows, controls) send every client away when their own last outside
// reference goes.
class LNotificationDistributor : public virtual LRefCountedObject {
public:
    class LNotificationClientPool;
    class LNotificationRegisteredClientInfo;

    // Registration flag: the client is handed only the newest of the notifications posted to a queue for
    // the identifier before the queue is processed.
    static constexpr int32_t LatestOnly = 1;

    static RCPtr<LNotificationDistributor> Create();

    // E_INVALIDARG for an empty notification; 1 when nobody is registered for its identifier, else 0.
    OVRESULT Notify(const RCPtr<LNotification>& notification);
    // Notify through a reference that the caller holds on the distributor for the whole call (a queue
    // draining into it): the distributor is not held once more for each notification.
    static OVRESULT Deliver(const RCPtr<LNotificationDistributor>& distributor,
                            const RCPtr<LNotification>& notification);

    // 1 for a null or empty name and when the receiver was registered already (its flags are then
    // replaced), 0 for a new registration.
    OVRESULT RegisterClient(const RCPtr<LNotificationReceiver>& receiver, const char16_t* name,
                            int32_t flags);
    // 1 when the receiver is not registered for the identifier, 0 when the registration was removed.
    OVRESULT UnregisterClient(const RCPtr<LNotificationReceiver>& receiver, const char16_t* name);
    // Removes the receiver from every pool; answers how many registrations went.
    int32_t UnregisterClient(const RCPtr<LNotificationReceiver>& receiver);
    // Asks every registered receiver to unsubscribe.
    OVRESULT UnregisterAllClients();

    bool IsClientRegistered(const RCPtr<LNotificationReceiver>& receiver) const;
    OVRESULT GetClientFlags(const RCPtr<LNotificationReceiver>& receiver, const char16_t* name,
                            int32_t& flags) const;
    // The pool of the identifier, searched from the most recent; empty when there is none.
    RCPtr<LNotificationClientPool> FindClientPool(NotificationID id) const;
    int32_t GetRegistrationCount() const { return m_registrations; }

    // For a distributor that delivers on another thread than the one that changes its registrations (the
    // MIDI service delivers on its pool's worker): registrations and deliveries then take turns under a
    // lock of the distributor. Switch it on before the distributor is shared.
    void EnableLock();

    // Makes the notification the pending one of every latest-only registration for its identifier; the
    // notifications it replaces go to replaced, to be released once the caller holds no lock. Called by a
    // queue under the queue mutex when the notification is posted.
    void SetLatestPending(const RCPtr<LNotification>& notification,
                          RCPtrArray<LNotification, 1, 0>& replaced);

protected:
    LNotificationDistributor() = default;

    // FindClientPool without a count: a pool lives as long as its distributor.
    LNotificationClientPool* FindPool(NotificationID id) const;

private:
    // Null unless EnableLock was called: a guard on it then does nothing.
    Mutex* GetLock() const { return m_lock.get(); }

    void AddRegistration();
    void DropRegistration();

    RCPtrArray<LNotificationClientPool, 1, 0> m_pools;
    int32_t m_registrations = 0;
    std::unique_ptr<Mutex> m_lock;
};

// The registrations of one identifier with one distributor, in the order they were made.
class LNotificationDistributor::LNotificationClientPool : public LRefCountedObject {
public:
    static RCPtr<LNotificationClientPool> Create(NotificationID id);

    // 1 when the pool has no registration, else 0.
    OVRESULT NotifyClients(const RCPtr<LNotificationDistributor>& sender,
                           const RCPtr<LNotification>& notification);
    // Delivers to the one registration at index; answers the index from which a walk towards index 0
    // goes on: the current index after the call, or index itself when the client was skipped.
    int32_t NotifyClientAt(const RCPtr<LNotificationDistributor>& sender, int32_t index,
                           const RCPtr<LNotification>& notification);

    // The index of the receiver's registration, searched from the last; -1 when there is none.
    int32_t IndexOfClient(const LNotificationReceiver* receiver) const;
    // Adds a registration or changes its flags.
    OVRESULT SetClientFlags(const RCPtr<LNotificationReceiver>& receiver, int32_t flags);
    // 0 when a registration was removed, 1 when there was none.
    OVRESULT RemoveClient(const LNotificationReceiver* receiver);

    NotificationID GetID() const { return m_id; }
    // The OR of the flags of the registrations made; removing one does not clear them.
    int32_t GetFlags() const { return m_flags; }
    uint32_t GetClientCount() const { return m_clients.GetCount(); }
    // The registration at index (no check).
    LNotificationRegisteredClientInfo& GetClientInfo(uint32_t index) const {
        return **m_clients.GetItem(index);
    }

    // See LNotificationDistributor::SetLatestPending; called under the queue mutex.
    void SetLatestPending(const RCPtr<LNotification>& notification,
                          RCPtrArray<LNotification, 1, 0>& replaced);

private:
    explicit LNotificationClientPool(NotificationID id) : m_id(id) {}

    int32_t m_flags = 0;
    NotificationID m_id;
    RCPtrArray<LNotificationRegisteredClientInfo, 1, 0> m_clients;
    int32_t m_currentIndex = -1;
};

// One registration: the receiver, its flags and, for a latest-only one, the newest notification posted for
// it and not yet handed over.
class LNotificationDistributor::LNotificationRegisteredClientInfo : public LRefCountedObject {
public:
    LNotificationRegisteredClientInfo(const RCPtr<LNotificationReceiver>& client, int32_t flags)
        : m_client(client), m_flags(flags) {}

    const RCPtr<LNotificationReceiver>& GetClient() const { return m_client; }
    int32_t GetFlags() const { return m_flags; }
    bool IsLatestOnly() const { return (m_flags & LatestOnly) != 0; }

private:
    friend class LNotificationClientPool;

    RCPtr<LNotificationReceiver> m_client;
    RCPtr<LNotification> m_pending; // under the queue mutex: the posting thread writes it
    int32_t m_flags;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LNotificationDistributor);
OV_CLASS_TYPE_NAME(OV::LNotificationDistributor::LNotificationClientPool);
OV_CLASS_TYPE_NAME(OV::LNotificationDistributor::LNotificationRegisteredClientInfo);
