#pragma once

#include "OVFramework/Notification/NotificationDistributor.h"

#include <list>
#include <unordered_map>

namespace OV {

// A receiver that subscribes itself to distributors and remembers where. Each subscription counts as one
// internal reference of the client, so releasing its last outside reference unsubscribes it everywhere and
// frees it. Subscriptions are changed by one thread at a time.
class LNotificationClient : public LNotificationReceiver {
public:
    // Answers the identifier, or null for an empty distributor or a name that interns to null. Subscribing
    // twice keeps one registration and takes the second call's flags.
    NotificationID Subscribe(const RCPtr<LNotificationDistributor>& distributor, const char16_t* name,
                             int32_t flags);

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    // 1 when the client holds no subscription at all; E_INVALIDARG for an empty distributor or a null
    // identifier; else the distributor's UnregisterClient result.
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;
    // Answers how many registrations went.
    int32_t UnsubscribeAll();

    int32_t GetSubscriptionCount() const { return m_subscriptions; }

    OVRESULT ReleaseInternalReferences() override;

private:
    void ForgetDistributor(const LNotificationDistributor* distributor);

    int32_t m_subscriptions = 0;
    // Not counted: the registrations keep these distributors alive. In the order first subscribed to, with
    // each one's place: a handler of a list of hundreds of items subscribes to each of them.
    std::list<LNotificationDistributor*> m_distributors;
    std::unordered_map<const LNotificationDistributor*, std::list<LNotificationDistributor*>::iterator>
        m_distributorPlaces;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LNotificationClient);
