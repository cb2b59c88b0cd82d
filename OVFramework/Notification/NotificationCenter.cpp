/*
 * Makes a centre the distributor of its own queue and undoes that link on the final release, where
 * the exchange lets only one call remove the matching internal reference.
 */
#include "OVFramework/Notification/NotificationCenter.h"

namespace OV {

RCPtr<LNotificationCenter> LNotificationCenter::Create(const WString& name) {
    RCPtr<LNotificationCenter> center(new LNotificationCenter(name));
    if (center->SetDistributor(center) == S_OK) {
        center->AddInternalReference();
        center->m_linkedToItself.store(true);
    }
    return center;
}

OVRESULT LNotificationCenter::ReleaseInternalReferences() {
    UnregisterAllClients();
    Shutdown();
    if (m_linkedToItself.exchange(false))
        RemoveInternalReference();
    return LRefCountedObject::ReleaseInternalReferences();
}

} // namespace OV
