#pragma once

#include "OVFramework/ObjectBase/Mutex.h"

namespace OV {

// The two locks of the notification system. Neither is ever held while the other is taken, nor while a
// client is called, so neither can take part in a lock cycle. Both live until the process ends.

// Guards the identifier table and the notification recycling pool.
Mutex& GetNotificationIDLock();

// Shared by every notification queue: guards the rings, the queues' links, the latest-only pending
// notifications, the registration lists that posting threads read and the draining thread's wake-up
// (NotificationWake), which runs under it and takes no lock.
Mutex& GetNotificationQueueMutex();

} // namespace OV
