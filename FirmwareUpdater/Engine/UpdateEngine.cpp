/*
 * Finds keyboards, switches the selected one into its update mode and sends it a firmware image
 * block by block. Each probe replaces the MIDI service, and the capture handler is moved to the
 * new one. A request resets its signal, sends, then waits; OnMidiDataCaptured sorts the incoming
 * replies and sets the signal that belongs to each. Locks guard the service pointer, the list of
 * found devices and the record a probe fills. EnterUpdateMode has to succeed and
 * RefreshSelectedDevice has to see the update-mode ports before a keyboard in normal mode is ready
 * for PerformUpdate.
 */
#include "FirmwareUpdater/Engine/UpdateEngine.h"

#include "FirmwareUpdater/Engine/ChunkPacer.h"
#include "FirmwareUpdater/Engine/FirmwareImage.h"
#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "OVFramework/Midi/MidiCaptureNotificationData.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Threads/WaitResult.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "OVFramework/Utilities/Storage/SimpleFixedArray.h"

#include <exception>

using namespace OV;
using namespace KeyboardMessages;

namespace {

// Stands in for the version of a keyboard in update mode, which ProbeDevice does not ask for its
// identity.
const char16_t* const kUnknownVersion = u"Unknown";

// Hexadecimal text of one chunk and its framing.
constexpr uint32_t kChunkMessageBytes = 2 * kChunkBytes + 2;

} // namespace

// The empty factory makes LUpdateEngine::Create fall back to the system's MIDI service.
RCPtr<LUpdateEngineInterface> LUpdateEngineInterface::Create() {
    return LUpdateEngine::Create({}, LUpdateEngine::Timings{});
}

// The factory is kept, not called once: TryPortPair asks it for a fresh service at each attempt. A
// caller can pass its own factory and timings to run the engine on another service.
RCPtr<LUpdateEngine> LUpdateEngine::Create(MidiServiceFactory factory, const Timings& timings) {
    if (!factory)
        factory = [] {
            return LMidiCommInterface::Create();
        };
    return RCPtr<LUpdateEngine>(new LUpdateEngine(std::move(factory), timings));
}

LUpdateEngine::LUpdateEngine(MidiServiceFactory factory, const Timings& timings)
    : m_createService(std::move(factory)), m_timings(timings) {}

// The base class's result is returned unless the handler cannot be registered, which is E_FAIL.
// The service has to be stored before the registration, which asks GetMidiService for it.
OVRESULT LUpdateEngine::Initialize(const WString& commandLine) {
    const OVRESULT result = LUpdateEngineInterface::Initialize(commandLine);
    {
        std::lock_guard lock(m_serviceLock);
        m_midiService = m_createService();
    }
    m_handler = LNotificationHandler<LUpdateEngine>::Create(this);
    if (Failed(m_handler->RegisterHandler(&LUpdateEngine::OnMidiDataCaptured, GetMidiService(),
                                          NID_MIDI_DATA_CAPTURED, 0)))
        return E_FAIL;
    return result;
}

// Returns a counted pointer taken under the lock, so that the service lives through the caller's
// use of it even when TryPortPair puts another in its place meanwhile.
RCPtr<LMidiCommInterface> LUpdateEngine::GetMidiService() const {
    std::lock_guard lock(m_serviceLock);
    return m_midiService;
}

// Tells whether both ports open on a newly made service. The new service stays in place either
// way, but the ports are held only by the two locals and let go on return, so a caller that wants
// to send opens them again with OpenPorts.
bool LUpdateEngine::TryPortPair(const WString& inputName, const WString& outputName) {
    // The old service is done with before the new one starts: once the registration is gone (which waits
    // for a delivery in progress) nothing of it reaches the engine.
    if (const RCPtr<LMidiCommInterface> old = GetMidiService()) {
        LNotificationClient::Unsubscribe(old, InternNotificationID(NID_MIDI_DATA_CAPTURED));
        if (m_handler)
            m_handler->UnregisterHandler(old, NID_MIDI_DATA_CAPTURED);
    }
    const RCPtr<LMidiCommInterface> service = m_createService();
    {
        std::lock_guard lock(m_serviceLock);
        m_midiService = service;
    }
    if (!m_handler)
        m_handler = LNotificationHandler<LUpdateEngine>::Create(this);
    // Registered only after the service is stored, since OnMidiDataCaptured drops whatever comes
    // from a service other than the stored one.
    m_handler->RegisterHandler(&LUpdateEngine::OnMidiDataCaptured, service, NID_MIDI_DATA_CAPTURED, 0);
    RCPtr<LRefCountedObject> input;
    RCPtr<LRefCountedObject> output;
    return OpenPorts(inputName, outputName, input, output);
}

bool LUpdateEngine::OpenPorts(const WString& inputName, const WString& outputName,
                              RCPtr<LRefCountedObject>& input, RCPtr<LRefCountedObject>& output) {
    const RCPtr<LMidiCommInterface> service = GetMidiService();
    const bool opened = service && Succeeded(service->OpenCapturePort(inputName, input)) &&
                        Succeeded(service->OpenRenderPort(outputName, output));
    // Both ports or neither: an input that opened is let go when the output fails, so a caller
    // never holds half a pair.
    if (!opened) {
        input = nullptr;
        output = nullptr;
    }
    return opened;
}

// Tries the normal-mode ports first, and the update-mode ports only when those do not open. A
// keyboard whose normal ports open but which does not answer the identity request fails the probe;
// the other pair is not tried for it.
OVRESULT LUpdateEngine::ProbeDevice(DeviceDefinitionEx& definition) {
    if (TryPortPair(definition.normalModeInputPort, definition.normalModeOutputPort)) {
        definition.inUpdateMode = false;
        definition.reason = NoReason;
        {
            std::lock_guard lock(m_probeLock);
            // Filled before the request goes out, because the reply's handler writes the version
            // into this record while this thread waits. Filled later, it would overwrite the
            // version received.
            m_probeRecord = definition;
        }
        RCPtr<LRefCountedObject> input;
        RCPtr<LRefCountedObject> output;
        OpenPorts(definition.normalModeInputPort, definition.normalModeOutputPort, input, output);
        const OVRESULT result = RequestIdentity(definition, input, output);
        // Locked again for the copy back, as a late reply can still write the version. After a
        // timeout the version is normally the one passed in.
        std::lock_guard lock(m_probeLock);
        definition = m_probeRecord;
        return result;
    }
    if (TryPortPair(definition.updateModeInputPort, definition.updateModeOutputPort)) {
        // Only the text is replaced; the numbers, which IsUpdateNeeded compares, stay as they were
        // passed in.
        definition.version.text = kUnknownVersion;
        definition.inUpdateMode = true;
        definition.reason = NoReason;
        return S_OK;
    }
    return E_FAIL;
}

OVRESULT LUpdateEngine::RequestIdentity(const DeviceDefinitionEx&, const RCPtr<LRefCountedObject>&,
                                        const RCPtr<LRefCountedObject>& outputPort) {
    // Reset before the send: a reply left from an earlier request must not count, and one that
    // comes at once must not be wiped.
    m_identitySignal.Reset();
    SendIdentityRequest(outputPort);
    const uint32_t waited = m_identitySignal.Wait(ToWaitMilliseconds(m_timings.identityReply));
    return waited == WaitSignalled ? S_OK : E_FAIL;
}

// For the short fixed messages, of 6 and 9 bytes; the array holds at most 16. A null port, as
// OpenPorts leaves it after a failure, gives E_FAIL.
OVRESULT LUpdateEngine::SendMessage(const RCPtr<LRefCountedObject>& port, const uint8_t* bytes,
                                    uint32_t count) {
    const RCPtr<LMidiCommInterface> service = GetMidiService();
    if (!port || !service)
        return E_FAIL;
    SimpleFixedArray<signed char, 16> message;
    message.SetCount(count);
    for (uint32_t index = 0; index < count; ++index)
        *message.GetItem(index) = static_cast<signed char>(bytes[index]);
    return service->Send(port, message);
}

OVRESULT LUpdateEngine::SendIdentityRequest(const RCPtr<LRefCountedObject>& port) {
    return SendMessage(port, kIdentityRequest.data(), kIdentityRequest.size());
}

// Puts F0 before the payload and F7 after it. A full chunk of 11 bytes is 22 characters of text,
// so 24 bytes framed, which is just what the fixed array holds.
OVRESULT LUpdateEngine::SendSysEx(const IArray<signed char>& payload, const RCPtr<LRefCountedObject>& port) {
    const RCPtr<LMidiCommInterface> service = GetMidiService();
    if (!port || !service)
        return E_FAIL;
    // Chunks fit the fixed message; anything longer is framed on the heap.
    SimpleFixedArray<signed char, kChunkMessageBytes> chunk;
    Array<signed char> longer;
    // The cast gives both choices the same base type, so that the reference binds to the chosen
    // array itself.
    IArray<signed char>& message =
        payload.GetCount() + 2 <= kChunkMessageBytes ? static_cast<IArray<signed char>&>(chunk) : longer;
    message.SetCount(payload.GetCount() + 2);
    signed char* out = message.GetData();
    out[0] = static_cast<signed char>(0xF0);
    payload.Walk([&](uint32_t index, signed char byte) {
        out[index + 1] = byte;
        return true;
    });
    out[payload.GetCount() + 1] = static_cast<signed char>(0xF7);
    return service->Send(port, message);
}

// Collects into a local list and takes the lock only to store it: a probe can wait for a reply,
// and readers see the previous list until then. A keyboard that fails its probe is left out, and
// finding none is still S_OK.
OVRESULT LUpdateEngine::EnumerateDevices() {
    Array<DeviceDefinitionEx> found;
    GetDeviceDefinitions().Walk([&](uint32_t, const DeviceDefinition& definition) {
        DeviceDefinitionEx device(definition);
        if (Succeeded(ProbeDevice(device)))
            found.Add(device);
        return true;
    });
    std::lock_guard lock(m_foundLock);
    m_found.Assign(found);
    return S_OK;
}

OVRESULT LUpdateEngine::GetFoundDevices(IArray<DeviceDefinition>& out) {
    out.Clear();
    std::lock_guard lock(m_foundLock);
    m_found.Walk([&](uint32_t, const DeviceDefinitionEx& device) {
        out.Add(device);
        return true;
    });
    return S_OK;
}

uint32_t LUpdateEngine::GetDeviceCount() {
    std::lock_guard lock(m_foundLock);
    return m_found.GetCount();
}

bool LUpdateEngine::IsDeviceInUpdateMode(uint32_t index) {
    std::lock_guard lock(m_foundLock);
    return index < m_found.GetCount() && m_found.GetItem(index)->inUpdateMode;
}

// An index past the end gives E_FAIL, with the reason set to NoReason rather than left unset.
OVRESULT LUpdateEngine::GetDeviceCannotUpdateReason(uint32_t index, int32_t& reason) {
    std::lock_guard lock(m_foundLock);
    reason = index < m_found.GetCount() ? m_found.GetItem(index)->reason : NoReason;
    return index < m_found.GetCount() ? S_OK : E_FAIL;
}

OVRESULT LUpdateEngine::GetDeviceFirmwareVersion(uint32_t index, FirmwareVersion& version) {
    std::lock_guard lock(m_foundLock);
    if (index >= m_found.GetCount())
        return E_FAIL;
    version = m_found.GetItem(index)->version;
    return S_OK;
}

// Copies the entry out, so that the caller can probe or open ports without holding the list's
// lock. False when nothing is selected or the index is past the end of the list.
bool LUpdateEngine::GetSelectedDevice(DeviceDefinitionEx& device) {
    const int32_t selection = GetSelectedDeviceIndex();
    std::lock_guard lock(m_foundLock);
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (selection < 0 || static_cast<uint32_t>(selection) >= m_found.GetCount())
        return false;
    device = *m_found.GetItem(static_cast<uint32_t>(selection));
    return true;
}

void LUpdateEngine::SetSelectedDeviceReason(int32_t reason) {
    const int32_t selection = GetSelectedDeviceIndex();
    std::lock_guard lock(m_foundLock);
    if (selection >= 0 && static_cast<uint32_t>(selection) < m_found.GetCount())
        m_found.GetItem(static_cast<uint32_t>(selection))->reason = reason;
}

// Probes a copy of the selected entry, writes it back and derives the device state from what was
// found. S_OK means that the check was made, not that the keyboard is there; the state tells that.
OVRESULT LUpdateEngine::RefreshSelectedDevice() {
    // A new service now would take the running transfer's acknowledgements away.
    if (GetDeviceState() <= NoDeviceSelected || IsUpdateRunning())
        return E_FAIL;
    DeviceDefinitionEx device;
    if (!GetSelectedDevice(device))
        return E_FAIL;
    const bool present = Succeeded(ProbeDevice(device));
    {
        const int32_t selection = GetSelectedDeviceIndex();
        std::lock_guard lock(m_foundLock);
        // The bounds are checked again, since the list may have changed during the probe. This
        // comes before the reason is set below, which the copy would otherwise overwrite.
        if (selection >= 0 && static_cast<uint32_t>(selection) < m_found.GetCount())
            *m_found.GetItem(static_cast<uint32_t>(selection)) = device;
    }
    const DeviceState state = GetDeviceState();
    if (!present) {
        // While entering update mode the keyboard is away restarting.
        if (state != EnteringUpdateMode) {
            SetSelectedDeviceReason(DeviceAccessFailure);
            SetDeviceState(CannotUpdate);
        }
        return S_OK;
    }
    // A keyboard seen on its normal ports has not restarted yet, so the state stays
    // EnteringUpdateMode until a later refresh finds the update-mode ports.
    if (state == EnteringUpdateMode)
        SetDeviceState(device.inUpdateMode ? ReadyToUpdate : EnteringUpdateMode);
    else
        SetDeviceState(device.inUpdateMode ? ReadyToUpdate : NormalMode);
    return S_OK;
}

// On success the state is left at EnteringUpdateMode: the reply only says that the keyboard is
// switching, and RefreshSelectedDevice moves on to ReadyToUpdate once it is back. A keyboard that
// is already there gets no message, and the caller gets 1.
OVRESULT LUpdateEngine::EnterUpdateMode() {
    const DeviceState state = GetDeviceState();
    if (state == ReadyToUpdate)
        return 1;
    if (state != NormalMode)
        return E_FAIL;
    // A keyboard in its update mode runs no firmware until it gets an image: it goes there only for one.
    Array<unsigned char> image;
    if (Failed(ReadImage(image))) {
        SetSelectedDeviceReason(FileAccessFailure);
        SetDeviceState(CannotUpdate);
        return E_FAIL;
    }
    SetDeviceState(EnteringUpdateMode);
    // Reset before the message goes out, so that only a reply that comes from now on ends the
    // wait.
    m_updateModeSignal.Reset();
    DeviceDefinitionEx device;
    GetSelectedDevice(device);
    RCPtr<LRefCountedObject> input;
    RCPtr<LRefCountedObject> output;
    OpenPorts(device.normalModeInputPort, device.normalModeOutputPort, input, output);
    OVRESULT result = SendMessage(output, kEnterUpdateMode.data(), kEnterUpdateMode.size());
    if (m_updateModeSignal.Wait(ToWaitMilliseconds(m_timings.enteredUpdateMode)) != WaitSignalled)
        result = E_FAIL;
    input = nullptr;
    output = nullptr;
    if (Failed(result)) {
        SetSelectedDeviceReason(DeviceAccessFailure);
        SetDeviceState(CannotUpdate);
    }
    return result;
}

bool LUpdateEngine::IsUpdateNeeded() {
    const int32_t selection = GetSelectedDeviceIndex();
    if (GetFirmwareFileState() < FileFoundWithVersion || GetDeviceState() <= NoDeviceSelected ||
        selection < 0 || static_cast<uint32_t>(selection) >= GetDeviceCount())
        return false;
    FirmwareVersion device;
    if (Failed(GetDeviceFirmwareVersion(static_cast<uint32_t>(selection), device)))
        return false;
    return device < GetFirmwareFileVersion();
}

void LUpdateEngine::Receive(const RCPtr<LNotificationDistributor>& sender,
                            const RCPtr<LNotification>& notification) {
    if (m_handler)
        m_handler->HandleNotification(sender, notification);
}

// Wakes the thread that waits for a reply. It must not wait itself, as TryPortPair waits for a
// delivery in progress before it goes on.
int LUpdateEngine::OnMidiDataCaptured(RCPtr<LNotificationDistributor> sender,
                                      RCPtr<LNotification> notification) {
    const RCPtr<LMidiCaptureNotificationData> data =
        notification ? DynamicRCPtrCast<LMidiCaptureNotificationData>(notification->GetData()) : nullptr;
    {
        std::lock_guard lock(m_serviceLock);
        // Data of another type and messages of a replaced service are dropped, so a late reply
        // from an earlier probe cannot count for this one.
        if (!data || sender.Get() != static_cast<LNotificationDistributor*>(m_midiService.Get()))
            return 0;
    }
    const IArray<signed char>& bytes = data->GetBytes();
    if (IsIdentityReply(bytes)) {
        {
            std::lock_guard lock(m_probeLock);
            ParseIdentityVersion(bytes, m_probeRecord.version);
        }
        // Set after the version is stored, so that the woken ProbeDevice copies the new version.
        m_identitySignal.Set();
    }
    switch (ClassifyReply(bytes)) {
    case kDeviceAbort:
        SetDeviceAbortFlag();
        break;
    case kBlockAcknowledged:
    case kBlockAcknowledgedOther:
        m_acknowledgeSignal.Set();
        break;
    case kEnteredUpdateMode:
        m_updateModeSignal.Set();
        break;
    default:
        break;
    }
    return 0;
}

// Gives the code of a known three-byte reply, else -9, which no code can equal since codes are
// bytes from 0 to 255. The bytes arrive signed, where F0 reads as -16, hence the casts before
// comparing.
int32_t LUpdateEngine::ClassifyReply(const IArray<signed char>& bytes) {
    if (bytes.GetCount() != 3 || static_cast<uint8_t>(*bytes.GetItem(0)) != 0xF0 ||
        static_cast<uint8_t>(*bytes.GetItem(2)) != 0xF7)
        return -9;
    switch (const auto code = static_cast<uint8_t>(*bytes.GetItem(1))) {
    case kEnteredUpdateMode:
    case kBlockAcknowledgedOther:
    case kDeviceAbort:
    case kBlockAcknowledged:
        return code;
    default:
        return -9;
    }
}

bool LUpdateEngine::IsIdentityReply(const IArray<signed char>& bytes) {
    // The exact length is checked first; ParseIdentityVersion relies on it when it reads the bytes
    // at 11 to 14 without a check of its own.
    if (bytes.GetCount() != kIdentityReplyLength)
        return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.GetData());
    return StartsLikeIdentity({data, kIdentityReplyLength}, kIdentityReplyHeader);
}

void LUpdateEngine::ParseIdentityVersion(const IArray<signed char>& bytes, FirmwareVersion& version) {
    const signed char* digits = bytes.GetData() + kIdentityVersionOffset;
    char16_t text[] = u"?.?.?.?";
    // Writes over the question marks at 0, 2, 4 and 6 and leaves the dots. Adding 0x30 makes a
    // character of one decimal digit: 7 becomes '7'.
    for (uint32_t index = 0; index < 4; ++index)
        text[2 * index] = static_cast<char16_t>(digits[index] + 0x30);
    version.text = text;
    // The keyboard's second and third numbers come in the other order.
    version.numbers = {static_cast<uint32_t>(int32_t{digits[0]}), static_cast<uint32_t>(int32_t{digits[2]}),
                       static_cast<uint32_t>(int32_t{digits[1]}), static_cast<uint32_t>(int32_t{digits[3]})};
}

// The abort request serves as the stop function, so a long read ends between two of its steps with
// E_ABORT and an empty image.
OVRESULT LUpdateEngine::ReadImage(IArray<unsigned char>& image) {
    WString path;
    GetFirmwareFilePath(path);
    return FirmwareImage::ReadFirmwareImage(path, image, [this] { return IsAbortRequested(); });
}

FirmwareImage::Finding LUpdateEngine::JudgeFirmwareFile(const WString& path) const {
    return FirmwareImage::JudgeFirmwareImage(path);
}

// The result is stored before the state is posted, so that whoever sees the state sees the result too.
OVRESULT LUpdateEngine::EndUpdate(OVRESULT returned, UpdateResult result, DeviceState state) {
    SetUpdateResult(result);
    SetDeviceState(state);
    return returned;
}

// Needs a keyboard already in update mode, as it opens only those ports. The image is read whole
// and checked before the announce, so a bad file fails before anything is sent.
OVRESULT LUpdateEngine::PerformUpdate() {
    SetUpdateResult(UpdateRunning);
    DeviceDefinitionEx device;
    RCPtr<LRefCountedObject> input;
    RCPtr<LRefCountedObject> output;
    Array<unsigned char> image;
    if (!GetSelectedDevice(device) ||
        !OpenPorts(device.updateModeInputPort, device.updateModeOutputPort, input, output) ||
        Failed(ReadImage(image)))
        return EndUpdate(E_FAIL, UpdateFailed, CannotUpdate);
    // The announce: the keyboard acknowledges that it takes an image now.
    m_acknowledgeSignal.Reset();
    if (Failed(SendMessage(output, kEnterUpdateMode.data(), kEnterUpdateMode.size())) ||
        m_acknowledgeSignal.Wait(ToWaitMilliseconds(m_timings.acknowledgement)) != WaitSignalled)
        return EndUpdate(E_FAIL, UpdateFailed, CannotUpdate);
    const OVRESULT result = SendFirmwareImage(image, input, output);
    if (Failed(result)) {
        SetSelectedDeviceReason(DeviceAccessFailure);
        return EndUpdate(result, UpdateFailed, CannotUpdate);
    }
    // The keyboard refused the last block; it still runs its update mode.
    if (IsAbortRequested())
        return EndUpdate(E_ABORT, UpdateAborted, ReadyToUpdate);
    SetUpdateResult(UpdateSent);
    return result;
}

// Sends each block in chunks of at most 11 bytes and waits for an acknowledgement between blocks.
// Chunks do not cross a block's end: a length field of 00 1E makes a block of 30 + 2 = 32 bytes,
// sent as 11, 11 and 10.
OVRESULT LUpdateEngine::SendFirmwareImage(const IArray<unsigned char>& image, const RCPtr<LRefCountedObject>&,
                                          const RCPtr<LRefCountedObject>& outputPort) {
    const uint32_t total = image.GetCount();
    if (!FirmwareImage::HasWholeBlocks(image))
        return E_FAIL;
    // The first chunk, too, waits its gap after the announce's acknowledgement.
    ChunkPacer pacer{kChunkGap};
    pacer.StartGap();
    // Twice the chunk's size, because the text replaces the bytes in the same array: 11 bytes
    // become 22 characters.
    SimpleFixedArray<signed char, 2 * kChunkBytes> chunk;
    uint32_t position = 0;
    while (position < total) {
        // Looked at between blocks only, so that a request does not cut a block in the middle.
        if (IsAbortRequested())
            return E_ABORT;
        uint32_t remaining = FirmwareImage::BlockLength(image, position);
        while (remaining > 0) {
            const uint32_t count = std::min<uint32_t>(remaining, kChunkBytes);
            chunk.SetCount(count);
            for (uint32_t index = 0; index < count; ++index)
                *chunk.GetItem(index) = static_cast<signed char>(*image.GetItem(position + index));
            FirmwareImage::EncodeBytesAsHexText(chunk);
            pacer.WaitForGap();
            // Only an acknowledgement that follows the block's last chunk counts.
            m_acknowledgeSignal.Reset();
            const OVRESULT sent = SendSysEx(chunk, outputPort);
            pacer.StartGap();
            if (Failed(sent))
                return E_FAIL;
            position += count;
            remaining -= count;
        }
        // After the last block no acknowledgement is awaited, so S_OK says that the whole image
        // was sent, not that the keyboard confirmed its end.
        if (position < total) {
            if (m_acknowledgeSignal.Wait(ToWaitMilliseconds(m_timings.acknowledgement)) != WaitSignalled)
                return E_FAIL;
            // The keyboard counts the gap from its acknowledgement, which may have come late.
            pacer.StartGap();
        }
        // Reported once per block, after its acknowledgement where one is awaited; the last report
        // is exactly 1.0.
        PostFirmwareUpdateProgress(0, static_cast<double>(position) / total, true, -1, false);
    }
    return S_OK;
}
