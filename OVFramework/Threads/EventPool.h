#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Threads/LEvent.h"

#include <cstdint>
#include <vector>

namespace OV {

// A fixed set of auto-reset events that one thread can wait on all at once. Owned by one object,
// not counted.
class EventPool {
public:
    explicit EventPool(uint32_t count);
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;
    virtual ~EventPool() = default;

    uint32_t GetCount() const { return static_cast<uint32_t>(m_events.size()); }
    // Raises std::out_of_range for an index at or past the count. Read-only: the pool waits on the event,
    // so nobody may take it away from the pool.
    const RCPtr<LEvent>& GetEvent(uint32_t index) const { return m_events.at(index); }
    // The index of the event that ended the wait, the lowest one when several are signalled (only its
    // signal is consumed); -1 when the time ran out or the wait failed (an empty pool fails at once).
    int32_t WaitAny(uint32_t milliseconds);

private:
    std::vector<RCPtr<LEvent>> m_events;
    std::vector<SystemEvent*> m_handles; // in the events' order
};

} // namespace OV
