#pragma once

#include "FirmwareUpdater/Engine/UpdateEngineInterface.h"
#include "OVFramework/Midi/MidiCommInterface.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Notification/NotificationHandler.h"
#include "OVFramework/Threads/TrafficLight.h"

#include <chrono>
#include <functional>
#include <mutex>

// The update engine over the MIDI service: finds the keyboard by its port names, reads its firmware version
// with the identity request, switches it into update mode and sends the firmware image block by block.
//
// Threads: the UI thread probes and enters update mode; the engine's worker runs the transfer; the MIDI
// service's worker hands the keyboard's replies to OnMidiDataCaptured, which only sets the signals, the
// abort request and the probe record.
class LUpdateEngine : public LUpdateEngineInterface, public OV::LNotificationClient {
public:
    // A found keyboard: its definition, its version, its mode and why it cannot be updated.
    struct DeviceDefinitionEx : DeviceDefinition {
        DeviceDefinitionEx() = default;
        explicit DeviceDefinitionEx(const DeviceDefinition& definition) : DeviceDefinition(definition) {}
        DeviceDefinitionEx(const DeviceDefinitionEx&) = default;
        DeviceDefinitionEx& operator=(const DeviceDefinitionEx&) = default;
        virtual ~DeviceDefinitionEx() = default;

        FirmwareVersion version;
        bool inUpdateMode = false;
        int32_t reason = NoReason;
    };

    // Makes the MIDI service of each probe: a fresh one over the system's driver unless a test says else.
    using MidiServiceFactory = std::function<OV::RCPtr<OV::LMidiCommInterface>()>;

    // How long the engine waits for the keyboard's replies.
    struct Timings {
        std::chrono::milliseconds identityReply{2000};
        std::chrono::milliseconds enteredUpdateMode{2000};
        std::chrono::milliseconds acknowledgement{10000};
    };

    // An empty factory gives the services over the system's driver.
    static OV::RCPtr<LUpdateEngine> Create(MidiServiceFactory factory, const Timings& timings);

    // Makes the first MIDI service and listens to it. E_FAIL when it cannot be listened to.
    OV::OVRESULT Initialize(const OV::WString& commandLine) override;
    OV::OVRESULT GetFoundDevices(OV::IArray<DeviceDefinition>& out) override;
    // Probes the selected keyboard again: state 7 or 5 after its mode (from 6: 7 or still 6); a keyboard
    // that does not answer gets reason 4 and state 4, except while entering update mode. 0 either way;
    // E_FAIL without a selection, and while an update runs.
    OV::OVRESULT RefreshSelectedDevice() override;
    // From state 5: state 6, the enter-update-mode message and its reply within the wait; 9 on success, the
    // keyboard then restarts in update mode. A failure gives reason 4 and state 4. 1 in state 7. The image
    // is read and checked first: one that is no whole image gives reason 3 and state 4, and nothing is sent.
    OV::OVRESULT EnterUpdateMode() override;
    // Whether the selected keyboard's version is below the firmware file's.
    bool IsUpdateNeeded() override;
    OV::OVRESULT EnumerateDevices() override;
    uint32_t GetDeviceCount() override;
    bool IsDeviceInUpdateMode(uint32_t index) override;
    OV::OVRESULT GetDeviceCannotUpdateReason(uint32_t index, int32_t& reason) override;
    OV::OVRESULT GetDeviceFirmwareVersion(uint32_t index, FirmwareVersion& version) override;

    // F0, the payload, F7 on the port: Send's result, E_FAIL without a port or a MIDI service.
    virtual OV::OVRESULT SendSysEx(const OV::IArray<signed char>& payload,
                                   const OV::RCPtr<OV::LRefCountedObject>& port);
    // Sends the image block by block, each block in chunks of at most 11 bytes as hexadecimal text, waiting
    // for the acknowledgement after every block but the last and posting the progress after each. 0 when
    // the image went out; E_ABORT when the keyboard aborted before a block; E_FAIL when a chunk could not
    // be sent or an acknowledgement did not come. The input port is not used.
    virtual OV::OVRESULT SendFirmwareImage(const OV::IArray<unsigned char>& image,
                                           const OV::RCPtr<OV::LRefCountedObject>& inputPort,
                                           const OV::RCPtr<OV::LRefCountedObject>& outputPort);
    // The identity request on the port: Send's result (6), E_FAIL without a port.
    virtual OV::OVRESULT SendIdentityRequest(const OV::RCPtr<OV::LRefCountedObject>& port);
    // Asks for the identity and waits for the reply: 0 when it came, E_FAIL when it did not in time.
    virtual OV::OVRESULT RequestIdentity(const DeviceDefinitionEx& definition,
                                         const OV::RCPtr<OV::LRefCountedObject>& inputPort,
                                         const OV::RCPtr<OV::LRefCountedObject>& outputPort);

    // Fills in the keyboard's mode and version: from the identity reply under the normal-mode names,
    // "Unknown" under the update-mode names. 0 when it is there, E_FAIL otherwise.
    OV::OVRESULT ProbeDevice(DeviceDefinitionEx& definition);
    // Moves to a fresh MIDI service and answers whether both ports open there; they are closed again.
    bool TryPortPair(const OV::WString& inputName, const OV::WString& outputName);
    int OnMidiDataCaptured(OV::RCPtr<OV::LNotificationDistributor> sender,
                           OV::RCPtr<OV::LNotification> notification);

    void Receive(const OV::RCPtr<OV::LNotificationDistributor>& sender,
                 const OV::RCPtr<OV::LNotification>& notification) override;

    // The code of a three-byte reply F0 xx F7 (0x15, 0x1A, 0x20 or 0x40), else -9.
    static int32_t ClassifyReply(const OV::IArray<signed char>& bytes);
    // Exactly 37 bytes that start F0 7E, any device byte, 06 02.
    static bool IsIdentityReply(const OV::IArray<signed char>& bytes);
    // Bytes 11 to 14: the text shows them as digits in order; the numbers take them as 11, 13, 12, 14.
    static void ParseIdentityVersion(const OV::IArray<signed char>& bytes, FirmwareVersion& version);

protected:
    LUpdateEngine(MidiServiceFactory factory, const Timings& timings);

    OV::OVRESULT PerformUpdate() override;
    // The file is read whole: only an image that can be sent passes.
    FirmwareImage::Finding JudgeFirmwareFile(const OV::WString& path) const override;
    // Only while no update runs.
    void SetTimings(const Timings& timings) { m_timings = timings; }

private:
    OV::RCPtr<OV::LMidiCommInterface> GetMidiService() const;
    // Opens both ports on the current service; false (and both empty) unless both opened.
    bool OpenPorts(const OV::WString& inputName, const OV::WString& outputName,
                   OV::RCPtr<OV::LRefCountedObject>& input, OV::RCPtr<OV::LRefCountedObject>& output);
    // Sends a message of the keyboard's protocol as it is.
    OV::OVRESULT SendMessage(const OV::RCPtr<OV::LRefCountedObject>& port, const uint8_t* bytes,
                             uint32_t count);
    bool GetSelectedDevice(DeviceDefinitionEx& device);
    void SetSelectedDeviceReason(int32_t reason);
    OV::OVRESULT ReadImage(OV::IArray<unsigned char>& image);
    OV::OVRESULT EndUpdate(OV::OVRESULT returned, UpdateResult result, DeviceState state);

    const MidiServiceFactory m_createService;
    Timings m_timings;
    // Guards the found devices: the worker marks the selected one while the UI thread reads them.
    mutable std::mutex m_foundLock;
    OV::Array<DeviceDefinitionEx> m_found;
    OV::RCPtr<OV::LNotificationHandler<LUpdateEngine>> m_handler;
    // Guards the service pointer, which the MIDI worker compares with a reply's sender.
    mutable std::mutex m_serviceLock;
    OV::RCPtr<OV::LMidiCommInterface> m_midiService;
    OV::TrafficLight m_identitySignal;
    OV::TrafficLight m_updateModeSignal;
    OV::TrafficLight m_acknowledgeSignal;
    // A late identity reply may land while the prober copies the record.
    std::mutex m_probeLock;
    DeviceDefinitionEx m_probeRecord;
};

OV_CLASS_TYPE_NAME(LUpdateEngine);
