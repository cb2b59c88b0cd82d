/*
 * Builds auto-reset events and waits on them together through a parallel list of handles.
 */
#include "OVFramework/Threads/EventPool.h"

namespace OV {

EventPool::EventPool(uint32_t count) {
    m_events.reserve(count);
    m_handles.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        m_events.push_back(LEvent::Create(true));
        // The raw pointer stays valid because m_events holds a reference to the event.
        m_handles.push_back(m_events.back()->GetHandle());
    }
}

int32_t EventPool::WaitAny(uint32_t milliseconds) {
    const std::optional<uint32_t> signalled = SystemEvent::WaitAny(m_handles, milliseconds);
    return signalled ? static_cast<int32_t>(*signalled) : -1;
}

} // namespace OV
