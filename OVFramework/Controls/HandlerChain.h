#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Notification/NotificationHandler.h"

namespace OV {

// The handler of a control class is asked before the handlers of the classes it derives from, and only once
// the control is built: true when its entry took the notification (answered other than 0), so that the
// classes below are not asked.
template <class T>
bool OfferToClassHandler(const LControl& control, const RCPtr<LNotificationHandler<T>>& handler,
                         const RCPtr<LNotificationDistributor>& sender,
                         const RCPtr<LNotification>& notification) {
    return control.IsDescriptorApplied() && handler && handler->HandleNotification(sender, notification) != 0;
}

// Forgets the class handler's entry for the sender and identifier, as every class of the chain does when the
// control unsubscribes.
template <class T>
void ForgetClassHandlerEntry(const RCPtr<LNotificationHandler<T>>& handler,
                             const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    if (handler)
        handler->UnregisterHandler(sender, id);
}

// Sends a notification of the id from the control with the data of the one received, as a control passes on
// what its parts announce.
inline void SendOn(LControl& control, NotificationID id, const RCPtr<LNotification>& received) {
    control.SendNotification(id, received ? received->GetData() : RCPtr<LRefCountedObject>());
}

} // namespace OV
