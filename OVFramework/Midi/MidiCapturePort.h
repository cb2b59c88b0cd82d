#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/StringT.h"
#include "Platform/Midi/Header.h"
#include "Platform/Midi/Input.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace OV {

class LMidiComm;

// An open MIDI input of the service. Three 256-byte buffers are lent to the driver for the whole time the
// port is open and requeued after each use. Its entry in the service's list counts as an internal
// reference: when the last reference held outside the service goes, the port leaves the list and closes
// its device.
class LMidiCapturePort : public virtual LRefCountedObject {
public:
    // One buffer lent to the driver; the header's user word holds the record's address.
    struct InputBuffer {
        Platform::Midi::Header header;
        std::array<uint8_t, Platform::Midi::kInputBufferSize> data;
        Platform::Midi::Input* device = nullptr; // null while the buffer is not in use
    };

    // A port that has queued its buffers with the device, or null for an empty name or a missing device
    // or owner.
    static RCPtr<LMidiCapturePort> Create(const WString& name, std::shared_ptr<Platform::Midi::Input> device,
                                          const RCPtr<LMidiComm>& owner);
    ~LMidiCapturePort() override;

    bool MatchesName(const WString& requested) const;
    const WString& GetName() const { return m_name; }
    Platform::Midi::Input* GetDevice() const { return m_device.get(); }

    // The callback's work, under the service lock. Short messages come packed, status in the lowest byte.
    void OnShortMessage(uint32_t packed, uint32_t timeStamp);
    // A buffer the driver gave back with data; completes tells whether it ends a message.
    void OnLongData(const uint8_t* bytes, uint32_t count, bool completes);
    // Lends a buffer the driver gave back to it again, unless the port is closing.
    void RequeueBuffer(Platform::Midi::Header* header);

    OVRESULT ReleaseInternalReferences() override;

private:
    LMidiCapturePort(const WString& name, std::shared_ptr<Platform::Midi::Input> device,
                     const RCPtr<LMidiComm>& owner);
    void CloseDevice();

    WString m_name;
    std::shared_ptr<Platform::Midi::Input> m_device;
    RCPtr<LMidiComm> m_owner;
    std::array<InputBuffer, 3> m_buffers{};
    bool m_closing = false; // under the service lock
    // The longest system-exclusive message gathered; the keyboard's replies are a few dozen bytes.
    static constexpr std::size_t kLongestMessage = 64 * 1024;

    // A system-exclusive message still being gathered, under the service lock.
    std::vector<uint8_t> m_pending;
    // Set when a message grew past the longest: nothing is gathered until the next one starts.
    bool m_waitingForStart = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMidiCapturePort);
