#pragma once

#include <functional>

namespace OV {

class LNotificationQueue;

// Lets the thread that drains the notification queues sleep while none of them holds a notification: it arms
// the wake-up, then looks whether any queue holds one, then sleeps; the first post into any queue after the
// arming calls the wake-up, once. Any thread.
class NotificationWake {
public:
    // What wakes the draining thread, set by its owner; it replaces the one there was.
    static void SetWakeUp(const void* owner, std::function<void()> wakeUp);
    // Nothing is called any more, unless another owner set its wake-up since.
    static void RemoveWakeUp(const void* owner);
    static void Arm();
    // Posts wake nobody again until the next Arm.
    static void Disarm();

private:
    friend class LNotificationQueue;

    // Called by a queue, with the queue mutex held, once it holds a new notification.
    static void Posted();
};

} // namespace OV
