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
    m_waiters.fetch_add(1);
    const uint32_t result = SystemEvent::WaitAny({&handle, 1}, milliseconds);
    m_waiters.fetch_sub(1);
    return result;
}

} // namespace OV
