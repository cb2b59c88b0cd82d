/*
 * Creates a message holding only its port name, then appends each buffer behind the bytes already
 * there.
 */
#include "OVFramework/Midi/MidiCaptureNotificationData.h"

#include <cstring>

namespace OV {

RCPtr<LMidiCaptureNotificationData> LMidiCaptureNotificationData::Create(const WString& portName, uint32_t) {
    return RCPtr<LMidiCaptureNotificationData>(new LMidiCaptureNotificationData(portName));
}

void LMidiCaptureNotificationData::AppendBytes(const void* source, uint32_t count) {
    // An empty pending buffer may pass a null source, which must not reach memcpy.
    if (count == 0)
        return;
    const uint32_t old = m_bytes.GetCount();
    m_bytes.SetCount(old + count);
    std::memcpy(m_bytes.GetData() + old, source, count);
}

} // namespace OV
