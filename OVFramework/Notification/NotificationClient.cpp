/*
 * Keeps three things in step for a client: its count of subscriptions, its internal references and
 * its list of distributors. A registration reported as new adds one to the count and one internal
 * reference, and a successful Unsubscribe takes both back. UnsubscribeAll empties the list from
 * its newest entry and resets the count only at the end.
 */
#include "OVFramework/Notification/NotificationClient.h"

#include "OVFramework/ObjectBase/DebugReport.h"

namespace OV {

NotificationID LNotificationClient::Subscribe(const RCPtr<LNotificationDistributor>& distributor,
                                              const char16_t* name, int32_t flags) {
    const NotificationID id = InternNotificationID(name);
    if (!distributor || !id)
        return nullptr;
    const OVRESULT result = distributor->RegisterClient(RCPtr<LNotificationReceiver>(this), id, flags);
    // S_FALSE means the receiver was registered already, so subscribing twice to one name leaves
    // m_subscriptions at 1 and adds a single internal reference.
    if (result == S_OK) {
        AddInternalReference();
        ++m_subscriptions;
    }
    if (Succeeded(result) && !m_distributorPlaces.contains(distributor.Get()))
        m_distributorPlaces.emplace(distributor.Get(),
                                    m_distributors.insert(m_distributors.end(), distributor.Get()));
    return id;
}

void LNotificationClient::Receive(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) {}

int32_t LNotificationClient::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    if (m_subscriptions == 0)
        return S_FALSE;
    if (!sender || !id)
        return E_INVALIDARG;
    const RCPtr<LNotificationReceiver> self(this);
    const OVRESULT result = sender->UnregisterClient(self, id);
    if (result == S_OK) {
        RemoveInternalReference();
        --m_subscriptions;
        // Another identifier may still tie the client to this sender: with two names subscribed,
        // the first Unsubscribe keeps the sender listed and the second forgets it.
        if (!sender->IsClientRegistered(self))
            ForgetDistributor(sender.Get());
    }
    return result;
}

int32_t LNotificationClient::UnsubscribeAll() {
    if (m_subscriptions < 1)
        return 0;
    // The internal references go first, so that the releases below cannot start this again.
    for (int32_t subscription = 0; subscription < m_subscriptions; ++subscription)
        RemoveInternalReference();
    const RCPtr<LNotificationReceiver> self(this);
    int32_t removed = 0;
    while (!m_distributors.empty()) {
        const RCPtr<LNotificationDistributor> distributor(m_distributors.back());
        // Forgotten before the call, so the list gets shorter even when UnregisterClient throws,
        // and the loop ends.
        ForgetDistributor(distributor.Get());
        // Releasing a registration may destroy what it held; a failure there leaves the other
        // distributors to be left all the same.
        try {
            removed += std::max(distributor->UnregisterClient(self), 0);
        } catch (...) {
            ReportCaughtException(DynamicTypeName(typeid(*this)) + " could not leave " +
                                  DynamicTypeName(typeid(*distributor)));
        }
    }
    m_subscriptions = 0;
    return removed;
}

OVRESULT LNotificationClient::ReleaseInternalReferences() {
    UnsubscribeAll();
    return LRefCountedObject::ReleaseInternalReferences();
}

void LNotificationClient::ForgetDistributor(const LNotificationDistributor* distributor) {
    const auto place = m_distributorPlaces.find(distributor);
    if (place == m_distributorPlaces.end())
        return;
    // The list entry goes first, because its iterator is stored in the map entry erased next.
    m_distributors.erase(place->second);
    m_distributorPlaces.erase(place);
}

} // namespace OV
