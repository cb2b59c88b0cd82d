#include "OVFramework/Midi/MidiComm.h"

#include "OVFramework/Midi/MidiCapturePort.h"
#include "OVFramework/Midi/MidiPortName.h"
#include "OVFramework/Midi/MidiRenderPort.h"
#include "OVFramework/Midi/ShortMessageLength.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/MutexLock.h"
#include "OVFramework/Threads/SpinUntil.h"
#include "OVFramework/Threads/WaitResult.h"
#include "Platform/Midi/SystemDriver.h"

#include <chrono>
#include <string>
#include <vector>

namespace OV {

using Platform::Midi::Status;

namespace {

// How long a send waits awake for its Done before it sleeps: longer than a driver takes to give a message
// back, so that a thread that sends one message after another (a chunk of the image every 2 ms) is not put to
// sleep and woken again for each.
constexpr std::chrono::microseconds kAwakeDoneWait{200};

// Whether the light turns green while the thread waits awake.
bool TurnsGreenSoon(TrafficLight& light) {
    return SpinUntil(std::chrono::steady_clock::now() + kAwakeDoneWait, [&] { return light.IsSet(); });
}

// The open port that answers to requested, the one opened last first; null when none does.
template <class Port>
RCPtr<Port> FindOpenPort(const RCPtrArray<Port, 1, 0>& ports, const WString& requested) {
    for (uint32_t index = ports.GetCount(); index-- > 0;) {
        const RCPtr<Port>& port = *ports.GetItem(index);
        if (port->MatchesName(requested))
            return port;
    }
    return nullptr;
}

// Takes the port out of the list; its entry was an internal reference. The entry's reference is handed to
// removed, so that the caller gives it back after the service lock.
template <class Port>
OVRESULT RemovePort(RCPtrArray<Port, 1, 0>& ports, Port* port, RCPtr<Port>& removed) {
    for (uint32_t index = ports.GetCount(); index-- > 0;) {
        if (ports.GetItem(index)->Get() != port)
            continue;
        ports.RemoveItem(index, removed);
        port->RemoveInternalReference();
        return S_OK;
    }
    return E_FAIL;
}

} // namespace

RCPtr<LMidiCommInterface> LMidiCommInterface::Create() {
    return LMidiComm::Create(Platform::Midi::SystemDriver());
}

RCPtr<LMidiComm> LMidiComm::Create(Platform::Midi::Driver& driver, std::chrono::milliseconds sendWait) {
    return RCPtr<LMidiComm>(new LMidiComm(driver, sendWait));
}

LMidiComm::LMidiComm(Platform::Midi::Driver& driver, std::chrono::milliseconds sendWait)
    : m_driver(driver), m_sendWaitMilliseconds(ToWaitMilliseconds(sendWait)) {
    // Clients register on their own threads and are called on the pool's worker.
    EnableLock();
    m_pool = LThreadPool::Create(1, 2);
}

// Every open port holds the service, so both lists are empty here. The last reference may go on the pool's
// own worker after a delivery; the pool then does not wait for that thread, and nothing here is used by it
// after the delivery has returned.
LMidiComm::~LMidiComm() = default;

OVRESULT LMidiComm::OpenCapturePort(const WString& name, RCPtr<LRefCountedObject>& port) {
    // Ports released here close their devices after the lock is given back: closing waits for a callback in
    // progress, which may be waiting for the lock.
    const RCPtr<LRefCountedObject> previous = std::move(port);
    RCPtr<LMidiCapturePort> refused;
    MutexLock guard(&m_lock);
    if (const RCPtr<LMidiCapturePort> open = FindOpenPort(m_capturePorts, name)) {
        port = open;
        return S_OK;
    }
    WString deviceName;
    const int32_t device = FindDevice(true, name, deviceName);
    std::shared_ptr<Platform::Midi::Input> input;
    if (device < 0 || m_driver.OpenInput(static_cast<unsigned>(device), &MidiInProc,
                                         reinterpret_cast<std::uintptr_t>(this), input) != Status::Ok)
        return E_FAIL;
    RCPtr<LMidiCapturePort> opened = LMidiCapturePort::Create(deviceName, input, RCPtr<LMidiComm>(this));
    if (!opened)
        return E_FAIL;
    m_capturePorts.Add(opened);
    opened->AddInternalReference();
    if (input->Start() != Status::Ok) {
        RemovePort(m_capturePorts, opened.Get(), refused);
        return E_FAIL;
    }
    port = opened;
    return S_OK;
}

OVRESULT LMidiComm::OpenRenderPort(const WString& name, RCPtr<LRefCountedObject>& port) {
    const RCPtr<LRefCountedObject> previous = std::move(port);
    MutexLock guard(&m_lock);
    if (const RCPtr<LMidiRenderPort> open = FindOpenPort(m_renderPorts, name)) {
        port = open;
        return S_OK;
    }
    WString deviceName;
    const int32_t device = FindDevice(false, name, deviceName);
    std::shared_ptr<Platform::Midi::Output> output;
    if (device < 0 || m_driver.OpenOutput(static_cast<unsigned>(device), &MidiOutProc,
                                          reinterpret_cast<std::uintptr_t>(this), output) != Status::Ok)
        return E_FAIL;
    const RCPtr<LMidiRenderPort> opened = LMidiRenderPort::Create(deviceName, output, RCPtr<LMidiComm>(this));
    if (!opened)
        return E_FAIL;
    m_renderPorts.Add(opened);
    opened->AddInternalReference();
    port = opened;
    return S_OK;
}

int32_t LMidiComm::FindDevice(bool input, const WString& requested, WString& name) {
    const unsigned count = input ? m_driver.InputCount() : m_driver.OutputCount();
    for (unsigned index = 0; index < count; ++index) {
        std::string text;
        const Status status = input ? m_driver.InputName(index, text) : m_driver.OutputName(index, text);
        WString candidate;
        if (status != Status::Ok || Failed(candidate.AssignConverted(text.c_str(), -1)))
            continue;
        if (MidiNameMatches(candidate, requested)) {
            name = candidate;
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

OVRESULT LMidiComm::Send(const RCPtr<LRefCountedObject>& port, const IArray<signed char>& bytes) {
    const RCPtr<LMidiRenderPort> render = DynamicRCPtrCast<LMidiRenderPort>(port);
    if (!render || bytes.GetCount() == 0)
        return E_INVALIDARG;
    // Sends on one port take turns: a long message in flight keeps the next one waiting, for a while.
    render->GetFreeSignal().Wait(m_sendWaitMilliseconds);
    const auto status = static_cast<uint8_t>(*bytes.GetItem(0));
    if (status == 0xF0 || status == 0xF7 || (status & 0x80) == 0)
        return SendLongMessage(*render, bytes);
    uint32_t packed = status;
    for (uint32_t index = 1; index < 3 && index < bytes.GetCount(); ++index)
        packed |= uint32_t{static_cast<uint8_t>(*bytes.GetItem(index))} << (8 * index);
    if (render->GetDevice()->ShortMessage(packed) != Status::Ok)
        return E_FAIL;
    return GetShortMessageLength(status);
}

OVRESULT LMidiComm::SendLongMessage(LMidiRenderPort& port, const IArray<signed char>& bytes) {
    const uint32_t count = bytes.GetCount();
    std::vector<uint8_t> message(count);
    for (uint32_t index = 0; index < count; ++index)
        message[index] = static_cast<uint8_t>(*bytes.GetItem(index));
    Platform::Midi::Header header{message.data(), count, count, 0, 0};
    Platform::Midi::Output& device = *port.GetDevice();
    TrafficLight& free = port.GetFreeSignal();
    if (device.Prepare(header) != Status::Ok)
        return E_FAIL;
    OVRESULT result = E_FAIL;
    free.Reset();
    if (device.LongMessage(header) == Status::Ok) {
        if (TurnsGreenSoon(free) || free.Wait(m_sendWaitMilliseconds) == WaitSignalled)
            result = static_cast<OVRESULT>(count);
        else
            device.Reset(); // the driver gives the header back before its memory goes
    }
    device.Unprepare(header);
    free.Set();
    return result;
}

OVRESULT LMidiComm::DoWork(RCPtr<LRefCountedObject>& params) {
    const RCPtr<LMidiCaptureNotificationData> data = DynamicRCPtrCast<LMidiCaptureNotificationData>(params);
    if (!data)
        return E_INVALIDARG;
    RCPtr<LNotification> notification;
    LNotification::Create(notification, NID_MIDI_DATA_CAPTURED, params);
    return Notify(notification);
}

OVRESULT LMidiComm::RemoveCapturePort(LMidiCapturePort* port) {
    RCPtr<LMidiCapturePort> removed;
    MutexLock guard(&m_lock);
    return RemovePort(m_capturePorts, port, removed);
}

OVRESULT LMidiComm::RemoveRenderPort(LMidiRenderPort* port) {
    RCPtr<LMidiRenderPort> removed;
    MutexLock guard(&m_lock);
    return RemovePort(m_renderPorts, port, removed);
}

void LMidiComm::QueueCapturedData(const RCPtr<LMidiCaptureNotificationData>& data) {
    // One worker and one priority: messages are delivered in the order they completed.
    m_pool->QueueWork(RCPtr<LThreadWorker>(this), data, 0);
}

void LMidiComm::MidiInProc(Platform::Midi::Input* handle, Platform::Midi::InputMessage message,
                           std::uintptr_t instance, std::uintptr_t param1, std::uintptr_t param2) {
    if (instance != 0)
        reinterpret_cast<LMidiComm*>(instance)->OnMidiInMessage(handle, message, param1, param2);
}

void LMidiComm::MidiOutProc(Platform::Midi::Output* handle, Platform::Midi::OutputMessage message,
                            std::uintptr_t instance, std::uintptr_t, std::uintptr_t) {
    if (instance != 0)
        reinterpret_cast<LMidiComm*>(instance)->OnMidiOutMessage(handle, message);
}

void LMidiComm::OnMidiInMessage(Platform::Midi::Input* handle, Platform::Midi::InputMessage message,
                                std::uintptr_t param1, std::uintptr_t param2) {
    using Platform::Midi::InputMessage;
    MutexLock guard(&m_lock);
    LMidiCapturePort* port = nullptr;
    for (uint32_t index = m_capturePorts.GetCount(); index-- > 0 && !port;) {
        if ((*m_capturePorts.GetItem(index))->GetDevice() == handle)
            port = m_capturePorts.GetItem(index)->Get();
    }
    if (!port)
        return;
    auto* header = reinterpret_cast<Platform::Midi::Header*>(param1);
    switch (message) {
    case InputMessage::Data:
        port->OnShortMessage(static_cast<uint32_t>(param1), static_cast<uint32_t>(param2));
        break;
    case InputMessage::LongData: {
        if (!header)
            break;
        const uint32_t count = header->bytesRecorded;
        const bool completes = count < header->bufferLength || header->data[count - 1] == 0xF7;
        port->OnLongData(header->data, count, completes);
        port->RequeueBuffer(header);
        break;
    }
    case InputMessage::LongError:
        port->RequeueBuffer(header);
        break;
    default:
        break;
    }
}

void LMidiComm::OnMidiOutMessage(Platform::Midi::Output* handle, Platform::Midi::OutputMessage message) {
    MutexLock guard(&m_lock);
    for (uint32_t index = m_renderPorts.GetCount(); index-- > 0;) {
        const RCPtr<LMidiRenderPort>& port = *m_renderPorts.GetItem(index);
        if (port->GetDevice() != handle)
            continue;
        if (message == Platform::Midi::OutputMessage::Done)
            port->GetFreeSignal().Set();
        return;
    }
}

} // namespace OV
