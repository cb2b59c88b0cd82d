#pragma once

#include "OVFramework/Notification/Notification.h"

namespace OV {

class LNotificationDistributor;

// Anything that can be handed a notification.
class LNotificationReceiver : public virtual LRefCountedObject {
public:
    // The sender is empty when the notification was handed over directly rather than by a distributor.
    // Distributors ignore the result.
    virtual void Receive(const RCPtr<LNotificationDistributor>& sender,
                         const RCPtr<LNotification>& notification) = 0;
    // Ends the receiver's registration with the distributor for the identifier.
    virtual int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LNotificationReceiver);
