#include "OVFramework/Notification/NotificationWake.h"

#include "OVFramework/Notification/NotificationLocks.h"
#include "OVFramework/ObjectBase/MutexLock.h"

#include <utility>

namespace OV {

namespace {

// Guarded by the queue mutex, which every post holds already. Never destroyed, like the mutex: a thread
// given up at exit may still post.
struct WakeState {
    const void* owner = nullptr;
    std::function<void()> wakeUp;
    bool armed = false;
};

WakeState& State() {
    static auto* state = new WakeState();
    return *state;
}

} // namespace

void NotificationWake::SetWakeUp(const void* owner, std::function<void()> wakeUp) {
    MutexLock guard(&GetNotificationQueueMutex());
    State() = {owner, std::move(wakeUp), false};
}

void NotificationWake::RemoveWakeUp(const void* owner) {
    MutexLock guard(&GetNotificationQueueMutex());
    if (State().owner == owner)
        State() = {};
}

void NotificationWake::Arm() {
    MutexLock guard(&GetNotificationQueueMutex());
    State().armed = true;
}

void NotificationWake::Disarm() {
    MutexLock guard(&GetNotificationQueueMutex());
    State().armed = false;
}

void NotificationWake::Posted() {
    WakeState& state = State();
    if (!state.armed)
        return;
    state.armed = false;
    // Called under the mutex, so that the wake-up cannot be taken away while it runs.
    if (state.wakeUp)
        state.wakeUp();
}

} // namespace OV
