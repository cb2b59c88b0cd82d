#pragma once

#include "OVFramework/ObjectBase/DebugReport.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/ObjectBase/MutexLock.h"

#include <cstdint>
#include <exception>
#include <map>
#include <string>

namespace OV {

// The key of a handler table: the sender (not counted; null for notifications handed over without one)
// and the identifier, ordered by their addresses.
class Receivable {
public:
    Receivable(const LNotificationDistributor* sender, NotificationID id) : m_sender(sender), m_id(id) {}
    virtual ~Receivable() = default;

    bool operator<(const Receivable& other) const {
        const auto key = [](const Receivable& r) {
            return std::pair(reinterpret_cast<uintptr_t>(r.m_sender), reinterpret_cast<uintptr_t>(r.m_id));
        };
        return key(*this) < key(other);
    }

private:
    const LNotificationDistributor* m_sender;
    NotificationID m_id;
};

// Maps each (sender, identifier) to the member operation of its owner that handles it; subscribing and
// recording are one step. T derives from LNotificationClient. The owner holds the handler; the handler
// never keeps the owner alive.
//
// A notification reaches only the entry of its exact sender and identifier: the entries recorded for any
// sender are reached by notifications handed over without a sender. The table has a lock of its own, never
// held while an operation runs, so it may be read on a delivering thread while its owner changes it.
template <class T>
class LNotificationHandler : public virtual LRefCountedObject {
public:
    using Operation = int (T::*)(RCPtr<LNotificationDistributor>, RCPtr<LNotification>);

    static RCPtr<LNotificationHandler> Create(T* owner) {
        return RCPtr<LNotificationHandler>(new LNotificationHandler(owner));
    }

    // Subscribes the owner to the sender and records the operation; a key recorded already keeps its first
    // operation, while the subscription takes the new flags. E_INVALIDARG for an empty sender, E_FAIL for
    // a name that interns to null.
    OVRESULT RegisterHandler(Operation operation, const RCPtr<LNotificationDistributor>& sender,
                             const char16_t* name, int32_t flags = 0) {
        if (!sender)
            return E_INVALIDARG;
        const NotificationID id = m_owner->LNotificationClient::Subscribe(sender, name, flags);
        if (!id)
            return E_FAIL;
        Record(Receivable(sender.Get(), id), operation);
        return S_OK;
    }

    // Records the operation for notifications of the name handed over without a sender; subscribes nowhere.
    OVRESULT RegisterAnySenderHandler(Operation operation, const char16_t* name) {
        const NotificationID id = InternNotificationID(name);
        if (!id)
            return E_FAIL;
        Record(Receivable(nullptr, id), operation);
        return S_OK;
    }

    // Forgets the entry; does not unsubscribe.
    bool UnregisterHandler(const RCPtr<LNotificationDistributor>& sender, const char16_t* name) {
        MutexLock guard(&m_lock);
        return m_handlers.erase(Key(sender, name)) != 0;
    }

    bool HasHandler(const RCPtr<LNotificationDistributor>& sender, const char16_t* name) const {
        MutexLock guard(&m_lock);
        return m_handlers.count(Key(sender, name)) != 0;
    }

    // The recorded operation's result, or 0 when there is no entry.
    int HandleNotification(const RCPtr<LNotificationDistributor>& sender,
                           const RCPtr<LNotification>& notification) {
        if (!notification)
            return 0;
        Operation operation = nullptr;
        {
            MutexLock guard(&m_lock);
            const auto entry = m_handlers.find(Receivable(sender.Get(), notification->GetID()));
            if (entry == m_handlers.end())
                return 0;
            operation = entry->second;
        }
        return (m_owner->*operation)(sender, notification);
    }

    // The entry and the owner's registration flags with the sender. E_FAIL when there is no entry or the
    // owner is not registered with the sender for the name.
    OVRESULT GetHandlerEntry(const RCPtr<LNotificationDistributor>& sender, const char16_t* name,
                             Operation& operation, int32_t& flags) const {
        {
            MutexLock guard(&m_lock);
            const auto entry = m_handlers.find(Key(sender, name));
            if (entry == m_handlers.end())
                return E_FAIL;
            operation = entry->second;
        }
        if (!sender)
            return E_FAIL;
        return sender->GetClientFlags(RCPtr<LNotificationReceiver>(m_owner), name, flags);
    }

    T* GetOwner() const { return m_owner; }

private:
    explicit LNotificationHandler(T* owner) : m_owner(owner) {}

    static Receivable Key(const RCPtr<LNotificationDistributor>& sender, const char16_t* name) {
        return Receivable(sender.Get(), InternNotificationID(name));
    }

    void Record(const Receivable& key, Operation operation) {
        MutexLock guard(&m_lock);
        m_handlers.emplace(key, operation);
    }

    T* m_owner;
    mutable Mutex m_lock;
    std::map<Receivable, Operation> m_handlers;
};

// Takes a handler out of service for a scope: the owner is unsubscribed from the sender for the name and
// the entry forgotten; the destructor registers the entry again with the flags found at construction.
template <class T>
class CAutoNotificationDisabler {
public:
    using Operation = typename LNotificationHandler<T>::Operation;

    // Raises "Failed Result" when there is no entry (line 247) or the owner cannot be unsubscribed (248).
    CAutoNotificationDisabler(const RCPtr<LNotificationHandler<T>>& handler,
                              const RCPtr<LNotificationDistributor>& sender, const char16_t* name)
        : m_handler(handler), m_sender(sender), m_id(InternNotificationID(name)) {
        const OVRESULT found = handler ? handler->GetHandlerEntry(sender, m_id, m_entry, m_flags) : E_FAIL;
        RaiseIfFailed(found, 247);
        // The client part's own Unsubscribe: an owner's override would forget the entry as well.
        const int32_t unsubscribed = handler->GetOwner()->LNotificationClient::Unsubscribe(sender, m_id);
        const bool removed = handler->UnregisterHandler(sender, m_id);
        RaiseIfFailed(removed ? unsubscribed : E_FAIL, 248);
    }

    CAutoNotificationDisabler(const CAutoNotificationDisabler&) = delete;
    CAutoNotificationDisabler& operator=(const CAutoNotificationDisabler&) = delete;

    // Raises "Failed Result" (line 253) when the entry cannot be registered again, unless an exception is
    // already passing: the error then goes to the debug output, since a second exception would end the
    // program.
    ~CAutoNotificationDisabler() noexcept(false) {
        const bool unwinding = std::uncaught_exceptions() > m_exceptionsInFlight;
        OVRESULT result = E_FAIL;
        try {
            result = m_handler->RegisterHandler(m_entry, m_sender, m_id, m_flags);
        } catch (const std::exception& error) {
            if (!unwinding)
                throw;
            WriteDebugLine(error.what());
            return;
        }
        if (Succeeded(result))
            return;
        const std::string method = Method("~CAutoNotificationDisabler");
        const ErrorSite site{method, kSource, 253};
        if (unwinding)
            WriteDebugLine(FormatErrorText(ErrorKind::FailedResult, {ResultToString(result)}, site));
        else
            ThrowIfFailed(result, site);
    }

private:
    static constexpr std::string_view kSource = "notification\\NotificationHandler";

    // "OV::CAutoNotificationDisabler<class OV::LScrollView>::<operation>".
    static std::string Method(const char* operation) {
        return TemplateTypeName("OV::CAutoNotificationDisabler", {TypeName<T>::Get()}) + "::" + operation;
    }

    static void RaiseIfFailed(OVRESULT result, int line) {
        if (Failed(result)) {
            const std::string method = Method("CAutoNotificationDisabler");
            ThrowIfFailed(result, {method, kSource, line});
        }
    }

    RCPtr<LNotificationHandler<T>> m_handler;
    RCPtr<LNotificationDistributor> m_sender;
    NotificationID m_id;
    int32_t m_flags = 0;
    Operation m_entry = nullptr;
    int m_exceptionsInFlight = std::uncaught_exceptions();
};

} // namespace OV
