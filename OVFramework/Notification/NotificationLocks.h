#pragma once

#include "OVFramework/ObjectBase/Mutex.h"

namespace OV {

// The two locks of the notification system. Neither is ever held while the other is taken, nor while a
// client is called, so neither can take part in a lock cycle. Both live until the process ends.

// Guards the identifier table and the notification recycling pool.
Mutex& GetNotificationIDLock();

// Shared by every notification queue: guards the rings, the queues' links, the latest-only pending
// notifications and the registration lists that posting threads read.
Mutex& GetNotificationQueueMutex();

} // namespace OV
