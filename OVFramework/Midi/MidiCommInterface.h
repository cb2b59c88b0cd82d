#pragma once

#include "OVFramework/Notification/NotificationDistributor.h"
#include "OVFramework/Utilities/Storage/IArray.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// The MIDI service: opens input and output ports by (part of) their device names and sends messages. Every
// message that arrives on an open input port is delivered as "NID_MIDI_DATA_CAPTURED" (data: an
// OV::LMidiCaptureNotificationData) through this distributor, on the service's own worker thread. Ports are
// opaque here; a port stays open while anybody outside the service holds it.
class LMidiCommInterface : public LNotificationDistributor {
public:
    // A new, independent service over the system's MIDI driver (defined in MidiComm.cpp, beside the service).
    static RCPtr<LMidiCommInterface> Create();

    // 0 with the port in port; E_FAIL with port cleared when no port could be opened. A name that an open
    // port of this service answers to gives that same port.
    virtual OVRESULT OpenCapturePort(const WString& name, RCPtr<LRefCountedObject>& port) = 0;
    virtual OVRESULT OpenRenderPort(const WString& name, RCPtr<LRefCountedObject>& port) = 0;
    // The number of bytes sent for a system-exclusive (long) message, the message's length for a short one;
    // E_INVALIDARG for an empty or foreign port or no bytes; E_FAIL when the system refuses the message or a
    // long message is not done in time.
    virtual OVRESULT Send(const RCPtr<LRefCountedObject>& port, const IArray<signed char>& bytes) = 0;

protected:
    LMidiCommInterface() = default;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMidiCommInterface);
