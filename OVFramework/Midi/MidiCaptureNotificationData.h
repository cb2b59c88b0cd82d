#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/Allocator.h"
#include "OVFramework/Utilities/Storage/ArrayBufferM.h"
#include "OVFramework/Utilities/Storage/ReuseAllocator.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>

namespace OV {

// One MIDI message captured on an input port, the data of "NID_MIDI_DATA_CAPTURED". Objects are made on the
// driver's callback thread and released on the service's worker, so their class pool has its lock.
class LMidiCaptureNotificationData : public virtual LRefCountedObject,
                                     public ReuseAllocated<LMidiCaptureNotificationData, 4, true> {
public:
    using Bytes = ArrayBufferM<signed char, 4, 1, 0, 1, 8, &GetSystemAllocator>;

    // The size hint is not used: messages grow as their buffers come in.
    static RCPtr<LMidiCaptureNotificationData> Create(const WString& portName, uint32_t sizeHint = 0);

    // Grows the message by count bytes copied from source.
    void AppendBytes(const void* source, uint32_t count);

    const Bytes& GetBytes() const { return m_bytes; }
    const WString& GetPortName() const { return m_portName; }
    // The driver's time in milliseconds for a short message; 0 for a system-exclusive one.
    uint32_t GetTimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(uint32_t timeStamp) { m_timeStamp = timeStamp; }

private:
    explicit LMidiCaptureNotificationData(const WString& portName) : m_portName(portName) {}

    Bytes m_bytes;
    WString m_portName;
    uint32_t m_timeStamp = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMidiCaptureNotificationData);
