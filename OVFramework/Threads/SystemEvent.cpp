#include "OVFramework/Threads/SystemEvent.h"

#include "OVFramework/Threads/WaitResult.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>

namespace OV {
namespace {

// One lock for every event, so that a wait on several events sees all of them at one moment. Built in
// place, so that not even the first wait allocates, and never destroyed: a thread given up at exit may
// still wait on an event.
std::mutex& EventsLock() {
    alignas(std::mutex) static std::byte storage[sizeof(std::mutex)];
    static std::mutex* const lock = new (storage) std::mutex();
    return *lock;
}

// A thread blocked in WaitAny. It lives on that thread's stack and is itself the node of the list of
// waiters, so registering cannot fail, and leaving the scope always takes it out again.
class Waiter {
public:
    explicit Waiter(std::span<SystemEvent* const> events) : m_events(events), m_next(s_first) {
        if (m_next)
            m_next->m_previous = this;
        s_first = this;
    }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;
    ~Waiter() {
        (m_previous ? m_previous->m_next : s_first) = m_next;
        if (m_next)
            m_next->m_previous = m_previous;
    }

    std::condition_variable wakeUp;

    // Under the events' lock.
    static void WakeWaitersOf(const SystemEvent* event) {
        for (Waiter* waiter = s_first; waiter; waiter = waiter->m_next) {
            if (std::ranges::find(waiter->m_events, event) != waiter->m_events.end())
                waiter->wakeUp.notify_one();
        }
    }

private:
    static inline Waiter* s_first = nullptr; // guarded by the events' lock

    const std::span<SystemEvent* const> m_events;
    Waiter* m_previous = nullptr;
    Waiter* m_next;
};

} // namespace

void SystemEvent::Set() {
    std::lock_guard lock(EventsLock());
    m_signalled = true;
    Waiter::WakeWaitersOf(this);
}

void SystemEvent::Reset() {
    std::lock_guard lock(EventsLock());
    m_signalled = false;
}

std::optional<uint32_t> SystemEvent::WaitAny(std::span<SystemEvent* const> events, uint32_t milliseconds) {
    if (events.empty())
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const auto takeSignal = [events]() -> std::optional<uint32_t> {
        const auto signalled =
            std::ranges::find_if(events, [](const SystemEvent* event) { return event->m_signalled; });
        if (signalled == events.end())
            return std::nullopt;
        if ((*signalled)->m_autoReset)
            (*signalled)->m_signalled = false;
        return static_cast<uint32_t>(signalled - events.begin());
    };
    std::unique_lock lock(EventsLock());
    if (std::optional<uint32_t> result = takeSignal(); result || milliseconds == 0)
        return result;
    // Leaves the list with the scope, under the lock, however the wait ends.
    Waiter waiter(events);
    for (;;) {
        if (milliseconds == WaitForever) {
            waiter.wakeUp.wait(lock);
        } else if (waiter.wakeUp.wait_until(lock, deadline) == std::cv_status::timeout) {
            return takeSignal();
        }
        if (std::optional<uint32_t> result = takeSignal())
            return result;
    }
}

} // namespace OV
