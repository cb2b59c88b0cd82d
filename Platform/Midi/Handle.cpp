/*
 * Keeps the header flags and runs the closing sequence that inputs and outputs share. Close
 * refuses while client memory is held; otherwise ShutDown marks the handle closed, detaches it and
 * waits for callbacks on other threads, and only then is the Close message sent.
 */
#include "Platform/Midi/Handle.h"

namespace Platform::Midi {

bool Handle::Usable(const Header& header) {
    return header.data != nullptr && header.bufferLength > 0 && header.bufferLength <= kMaxBufferLength;
}

Status Handle::Prepare(Header& header) {
    if (!Usable(header))
        return Status::InvalidParameter;
    std::lock_guard lock(m_mutex);
    header.flags |= kHeaderPrepared;
    return Status::Ok;
}

Status Handle::Unprepare(Header& header) {
    std::lock_guard lock(m_mutex);
    if (header.flags & kHeaderInQueue)
        return Status::StillQueued;
    header.flags &= ~kHeaderPrepared;
    return Status::Ok;
}

// The derived part is already destroyed here, so neither HoldsClientMemory nor NotifyLifeCycle may
// be called.
Handle::~Handle() {
    Lock lock(m_mutex);
    if (!m_closed)
        ShutDown(lock, false);
}

Status Handle::Close() {
    Lock lock(m_mutex);
    if (m_closed)
        return Status::Ok;
    if (HoldsClientMemory())
        return Status::StillQueued;
    ShutDown(lock, true);
    lock.unlock();
    NotifyLifeCycle(false);
    return Status::Ok;
}

void Handle::Opened() {
    NotifyLifeCycle(true);
}

void Handle::Vanish() {
    std::lock_guard lock(m_mutex);
    m_vanished = true;
}

void Handle::ShutDown(Lock& lock, bool waitForCallbacks) {
    // Set before the mutex is released, so that calls arriving during the detach already find the
    // handle closed.
    m_closed = true;
    lock.unlock();
    if (m_detach)
        m_detach();
    lock.lock();
    if (waitForCallbacks)
        m_callbacks.WaitUntilIdle(lock);
}

} // namespace Platform::Midi
