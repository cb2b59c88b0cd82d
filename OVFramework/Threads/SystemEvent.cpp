#include "OVFramework/Threads/SystemEvent.h"

#include "OVFramework/Threads/WaitResult.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace OV {
namespace {

// One lock for every event, so that a wait on several events sees all of them at one moment. Never
// destroyed: a thread given up at exit may still wait on an event.
std::mutex& EventsLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

} // namespace

void SystemEvent::Set() {
    std::lock_guard lock(EventsLock());
    m_signalled = true;
    // Under the lock: a waiter leaves its list (and ends its condition) only while holding it.
    for (Waiter* waiter : m_waiters)
        waiter->wakeUp.notify_one();
}

void SystemEvent::Reset() {
    std::lock_guard lock(EventsLock());
    m_signalled = false;
}

std::optional<uint32_t> SystemEvent::WaitAny(std::span<SystemEvent* const> events, uint32_t milliseconds) {
    if (events.empty())
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    std::unique_lock lock(EventsLock());
    Waiter waiter;
    bool registered = false;
    bool timedOut = false;
    std::optional<uint32_t> result;
    for (;;) {
        const auto signalled = std::find_if(events.begin(), events.end(),
                                            [](const SystemEvent* event) { return event->m_signalled; });
        if (signalled != events.end()) {
            if ((*signalled)->m_autoReset)
                (*signalled)->m_signalled = false;
            result = static_cast<uint32_t>(signalled - events.begin());
            break;
        }
        if (milliseconds == 0 || timedOut)
            break;
        if (!registered) {
            for (SystemEvent* event : events)
                event->m_waiters.push_back(&waiter);
            registered = true;
        }
        if (milliseconds == WaitForever)
            waiter.wakeUp.wait(lock);
        else
            timedOut = waiter.wakeUp.wait_until(lock, deadline) == std::cv_status::timeout;
    }
    if (registered) {
        for (SystemEvent* event : events)
            std::erase(event->m_waiters, &waiter);
    }
    return result;
}

} // namespace OV
