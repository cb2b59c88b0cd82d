#include "Platform/Midi/Handle.h"

namespace Platform::Midi {

Status Handle::prepare(Header& header) {
    if (header.data == nullptr || header.bufferLength == 0)
        return Status::InvalidParameter;
    std::lock_guard lock(mutex_);
    header.flags |= kHeaderPrepared;
    return Status::Ok;
}

Status Handle::unprepare(Header& header) {
    std::lock_guard lock(mutex_);
    if (header.flags & kHeaderInQueue)
        return Status::StillQueued;
    header.flags &= ~kHeaderPrepared;
    return Status::Ok;
}

void Handle::vanish() {
    std::lock_guard lock(mutex_);
    vanished_ = true;
}

void Handle::shutDown(Lock& lock, bool waitForCallbacks) {
    closed_ = true;
    lock.unlock();
    if (detach_)
        detach_();
    lock.lock();
    if (waitForCallbacks)
        callbacks_.waitUntilIdle(lock);
}

} // namespace Platform::Midi
