#pragma once

#include "OVFramework/Midi/MidiCaptureNotificationData.h"
#include "OVFramework/Midi/MidiCommInterface.h"
#include "OVFramework/ObjectBase/Mutex.h"
#include "OVFramework/Threads/ThreadPool.h"
#include "OVFramework/Threads/ThreadWorker.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"
#include "Platform/Midi/Callbacks.h"
#include "Platform/Midi/Driver.h"

#include <chrono>
#include <cstdint>

namespace OV {

class LMidiCapturePort;
class LMidiRenderPort;

// The MIDI service over a driver of Platform/Midi. Input is cut into messages on the driver's callback
// thread and handed, in the order the messages completed, to a pool of one worker that delivers them.
//
// Threads: opening, sending and releasing ports on the caller's thread; the callbacks on the driver's
// thread; deliveries on the pool's worker. The service lock guards the port lists, each whole open and each
// whole callback. The service lives while anybody holds it: its users, its open ports and the deliveries in
// flight; when the last of them is a delivery, the service goes on the pool's worker, and the pool then does
// not wait for that thread.
class LMidiComm : public LMidiCommInterface, public LThreadWorker {
public:
    // How long Send waits for a port to be free and for a long message to be done.
    static constexpr std::chrono::milliseconds kSendWait{10000};

    static RCPtr<LMidiComm> Create(Platform::Midi::Driver& driver,
                                   std::chrono::milliseconds sendWait = kSendWait);
    ~LMidiComm() override;

    OVRESULT OpenCapturePort(const WString& name, RCPtr<LRefCountedObject>& port) override;
    OVRESULT OpenRenderPort(const WString& name, RCPtr<LRefCountedObject>& port) override;
    OVRESULT Send(const RCPtr<LRefCountedObject>& port, const IArray<signed char>& bytes) override;

    // Delivers one captured message (params) as "NID_MIDI_DATA_CAPTURED"; answers Notify's result.
    OVRESULT DoWork(RCPtr<LRefCountedObject>& params) override;

    // Take a port out of its list when it closes; E_FAIL when it is not there.
    OVRESULT RemoveCapturePort(LMidiCapturePort* port);
    OVRESULT RemoveRenderPort(LMidiRenderPort* port);

    // Hands a complete message to the pool's worker. Called under the service lock.
    void QueueCapturedData(const RCPtr<LMidiCaptureNotificationData>& data);

    Mutex& GetLock() { return m_lock; }

    // The callbacks handed to the driver; instance is the service, and 0 is ignored.
    static void MidiInProc(Platform::Midi::Input* handle, Platform::Midi::InputMessage message,
                           std::uintptr_t instance, std::uintptr_t param1, std::uintptr_t param2);
    static void MidiOutProc(Platform::Midi::Output* handle, Platform::Midi::OutputMessage message,
                            std::uintptr_t instance, std::uintptr_t param1, std::uintptr_t param2);

protected:
    LMidiComm(Platform::Midi::Driver& driver, std::chrono::milliseconds sendWait);

private:
    void OnMidiInMessage(Platform::Midi::Input* handle, Platform::Midi::InputMessage message,
                         std::uintptr_t param1, std::uintptr_t param2);
    void OnMidiOutMessage(Platform::Midi::Output* handle, Platform::Midi::OutputMessage message);
    // The number of the first input (or output) device whose name answers to requested, with its name;
    // -1 when there is none. Devices whose names cannot be read are skipped.
    int32_t FindDevice(bool input, const WString& requested, WString& name);
    OVRESULT SendLongMessage(LMidiRenderPort& port, const IArray<signed char>& bytes);

    RCPtrArray<LMidiCapturePort, 1, 0> m_capturePorts;
    RCPtrArray<LMidiRenderPort, 1, 0> m_renderPorts;
    RCPtr<LThreadPool> m_pool;
    Mutex m_lock;
    Platform::Midi::Driver& m_driver;
    // The wait as the event waits take it.
    const uint32_t m_sendWaitMilliseconds;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMidiComm);
