/*
 * Forwards to one system event and counts the threads currently inside Wait.
 */
#include "OVFramework/Threads/Event.h"

namespace OV {

bool Event::Set() {
    m_handle.Set();
    return true;
}

bool Event::Reset() {
    m_handle.Reset();
    return true;
}

uint32_t Event::Wait(uint32_t milliseconds) {
    SystemEvent* const handle = &m_handle;
    // Raised before blocking and lowered afterwards, so even a zero-length wait counts briefly.
    m_waiters.fetch_add(1);
    const bool signalled = SystemEvent::WaitAny({&handle, 1}, milliseconds).has_value();
    m_waiters.fetch_sub(1);
    return signalled ? WaitSignalled : WaitTimedOut;
}

} // namespace OV
