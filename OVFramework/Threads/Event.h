#pragma once

#include "OVFramework/Threads/SystemEvent.h"
#include "OVFramework/Threads/WaitResult.h"

#include <atomic>
#include <cstdint>

namespace OV {

// A system event with a count of the threads waiting for it. Every operation may be called from any
// thread at the same time.
class Event {
public:
    // Not signalled at first. An auto-reset event is cleared by the wait it releases; a manual-reset
    // event lets every waiter pass until it is reset.
    explicit Event(bool autoReset) : m_handle(autoReset) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    virtual ~Event() = default;

    // A wait of 0 ms: on an auto-reset event a true answer consumes the signal.
    bool IsSet() { return Wait(0) != WaitTimedOut; }
    bool HasWaiters() const { return m_waiters.load() != 0; }
    bool Set();
    bool Reset();
    // WaitSignalled, WaitTimedOut or WaitFailed; WaitForever waits without limit.
    uint32_t Wait(uint32_t milliseconds);
    SystemEvent* GetHandle() { return &m_handle; }

private:
    SystemEvent m_handle;
    std::atomic<int32_t> m_waiters{0};
};

} // namespace OV
