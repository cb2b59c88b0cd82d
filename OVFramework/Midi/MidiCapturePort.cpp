#include "OVFramework/Midi/MidiCapturePort.h"

#include "OVFramework/Midi/MidiCaptureNotificationData.h"
#include "OVFramework/Midi/MidiComm.h"
#include "OVFramework/Midi/MidiPortName.h"
#include "OVFramework/Midi/ShortMessageLength.h"
#include "OVFramework/ObjectBase/MutexLock.h"

#include <algorithm>

namespace OV {

using Platform::Midi::Header;
using Platform::Midi::kHeaderDone;

RCPtr<LMidiCapturePort> LMidiCapturePort::Create(const WString& name,
                                                 std::shared_ptr<Platform::Midi::Input> device,
                                                 const RCPtr<LMidiComm>& owner) {
    if (name.GetLength() == 0 || !device || !owner)
        return nullptr;
    return RCPtr<LMidiCapturePort>(new LMidiCapturePort(name, std::move(device), owner));
}

LMidiCapturePort::LMidiCapturePort(const WString& name, std::shared_ptr<Platform::Midi::Input> device,
                                   const RCPtr<LMidiComm>& owner)
    : m_name(name), m_device(std::move(device)), m_owner(owner) {
    for (InputBuffer& buffer : m_buffers) {
        buffer.device = m_device.get();
        buffer.header = {buffer.data.data(), static_cast<uint32_t>(buffer.data.size()), 0,
                         reinterpret_cast<std::uintptr_t>(&buffer), 0};
        m_device->Prepare(buffer.header);
        m_device->AddBuffer(buffer.header);
    }
}

LMidiCapturePort::~LMidiCapturePort() {
    CloseDevice();
}

// Runs without the service lock: closing waits for a callback in progress on the driver's thread, and that
// callback may be waiting for the lock.
void LMidiCapturePort::CloseDevice() {
    {
        MutexLock guard(&m_owner->GetLock());
        m_closing = true;
    }
    // Stop and reset hand every buffer back; the driver refuses to close while it still holds one.
    m_device->Stop();
    m_device->Reset();
    for (InputBuffer& buffer : m_buffers) {
        m_device->Unprepare(buffer.header);
        buffer.device = nullptr;
    }
    m_device->Close();
    m_device.reset();
    m_pending = {};
    m_owner = nullptr;
}

bool LMidiCapturePort::MatchesName(const WString& requested) const {
    return MidiNameMatches(m_name, requested);
}

void LMidiCapturePort::OnShortMessage(uint32_t packed, uint32_t timeStamp) {
    // System common messages keep their data bytes too, so nothing the driver packed is cut off.
    const uint32_t length = static_cast<uint32_t>(std::max(1, GetShortMessageLength(packed & 0xFF)));
    const uint8_t bytes[3] = {static_cast<uint8_t>(packed), static_cast<uint8_t>(packed >> 8),
                              static_cast<uint8_t>(packed >> 16)};
    const RCPtr<LMidiCaptureNotificationData> data = LMidiCaptureNotificationData::Create(m_name);
    data->SetTimeStamp(timeStamp);
    data->AppendBytes(bytes, length);
    m_owner->QueueCapturedData(data);
}

void LMidiCapturePort::OnLongData(const uint8_t* bytes, uint32_t count, bool completes) {
    if (count == 0)
        return;
    // A buffer that starts a message ends whatever was being gathered: that fragment was broken off (by an
    // error or a device that went away) and must not be glued in front of the new message.
    if (bytes[0] == 0xF0) {
        m_pending.clear();
        m_waitingForStart = false;
    }
    if (m_waitingForStart)
        return;
    if (m_pending.size() + count > kLongestMessage) {
        // A device that never ends its message: what it sends until the next one starts is dropped.
        m_pending = {};
        m_waitingForStart = true;
        return;
    }
    if (!completes) {
        m_pending.insert(m_pending.end(), bytes, bytes + count);
        return;
    }
    if (m_pending.empty() && bytes[0] != 0xF0)
        return;
    const RCPtr<LMidiCaptureNotificationData> data = LMidiCaptureNotificationData::Create(m_name);
    data->AppendBytes(m_pending.data(), static_cast<uint32_t>(m_pending.size()));
    data->AppendBytes(bytes, count);
    m_pending.clear();
    m_owner->QueueCapturedData(data);
}

void LMidiCapturePort::RequeueBuffer(Header* header) {
    if (m_closing || !m_device || !header)
        return;
    for (InputBuffer& buffer : m_buffers) {
        if (header->user != reinterpret_cast<std::uintptr_t>(&buffer))
            continue;
        if (buffer.device) {
            buffer.header.flags &= ~kHeaderDone;
            buffer.header.bytesRecorded = 0;
            m_device->Prepare(buffer.header);
            m_device->AddBuffer(buffer.header);
        }
        return;
    }
}

OVRESULT LMidiCapturePort::ReleaseInternalReferences() {
    {
        const RCPtr<LMidiCapturePort> self(this);
        m_owner->RemoveCapturePort(this);
    }
    return LRefCountedObject::ReleaseInternalReferences();
}

} // namespace OV
