#include "OVFramework/Notification/NotificationLocks.h"

namespace OV {

// Never destroyed: objects released late during the program's exit may still take them.
Mutex& GetNotificationIDLock() {
    static auto* lock = new Mutex();
    return *lock;
}

Mutex& GetNotificationQueueMutex() {
    static auto* lock = new Mutex();
    return *lock;
}

} // namespace OV
