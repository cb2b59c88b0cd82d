#pragma once

#include "OVFramework/Notification/NotificationClient.h"

#include <functional>
#include <string>
#include <vector>

namespace OV {

// The text of an identifier, in UTF-8.
inline std::string NameOf(NotificationID id) {
    return std::string(GetNotificationName(id).ToUTF8().GetView());
}

// A shared log of deliveries: "<client name>:<notification name>".
using DeliveryLog = std::vector<std::string>;

// A client that notes each delivery in a log and may act while it receives. Counts its destruction.
class LRecorder : public LNotificationClient {
public:
    using Action = std::function<void(LRecorder& self, const RCPtr<LNotification>& notification)>;

    static RCPtr<LRecorder> Create(std::string name, DeliveryLog* log, int* destroyed = nullptr) {
        return RCPtr<LRecorder>(new LRecorder(std::move(name), log, destroyed));
    }
    ~LRecorder() override {
        if (m_destroyed)
            ++*m_destroyed;
    }

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override {
        lastSender = sender.Get();
        m_log->push_back(name + ":" + NameOf(notification->GetID()));
        if (action)
            action(*this, notification);
    }

    const std::string name;
    Action action;
    const LNotificationDistributor* lastSender = nullptr;

private:
    LRecorder(std::string name, DeliveryLog* log, int* destroyed)
        : name(std::move(name)), m_log(log), m_destroyed(destroyed) {}

    DeliveryLog* m_log;
    int* m_destroyed;
};

// Makes a notification of the name.
inline RCPtr<LNotification> MakeNotification(const char16_t* name,
                                             const RCPtr<LRefCountedObject>& data = nullptr) {
    RCPtr<LNotification> notification;
    return LNotification::Create(notification, name, data);
}

// Switches recycling on for a scope.
class PoolingScope {
public:
    PoolingScope() { LNotification::SetPoolingEnabled(true); }
    PoolingScope(const PoolingScope&) = delete;
    PoolingScope& operator=(const PoolingScope&) = delete;
    ~PoolingScope() { LNotification::SetPoolingEnabled(false); }
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LRecorder);
