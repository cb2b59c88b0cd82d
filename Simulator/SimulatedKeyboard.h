#pragma once

#include "Platform/Midi/CallbackThread.h"
#include "Platform/Midi/DeviceHost.h"
#include "Simulator/KeyboardModel.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Simulator {

// The simulated KD25: presents its devices on a device host (the simulated driver, or the ALSA sequencer)
// under the name of its mode. It judges every message while the host delivers it, so on the simulated
// driver its record is current when the sender's Done arrives; it answers on its own thread after the
// reply delay. Tests and program runs read its record.
class SimulatedKeyboard {
public:
    using Bytes = KeyboardModel::Bytes;

    explicit SimulatedKeyboard(Platform::Midi::DeviceHost& host, KeyboardSettings settings = {});
    ~SimulatedKeyboard();
    SimulatedKeyboard(const SimulatedKeyboard&) = delete;
    SimulatedKeyboard& operator=(const SimulatedKeyboard&) = delete;

    KeyboardMode Mode() const;
    FirmwareVersion Version() const;
    // True once the keyboard is in `mode` with its ports (if the mode has any) presented.
    bool WaitForMode(KeyboardMode mode, std::chrono::milliseconds timeout) const;
    void PowerCycle(); // on the keyboard's thread, soon after
    // The sender has gone: a running transfer is judged at once rather than after its quiet time.
    void JudgeTransfer();

    KeyboardRecord Record() const;
    std::vector<Bytes> Received() const;
    std::vector<std::string> Violations() const;
    Bytes Image() const;
    std::size_t Blocks() const;

private:
    void Receive(const Bytes& message); // on the host's thread, while the host delivers the message
    void SendReply(const KeyboardModel::Reply& reply);
    void AfterModeChange(KeyboardMode before, std::chrono::milliseconds lastReply); // with the lock held
    void RestartAfter(std::chrono::milliseconds delay);                             // with the lock held
    // One check at a time judges a transfer once no chunk came for the quiet time, rather than one check
    // per chunk waking the keyboard's thread twice for each; it counts from the last chunk of the transfer
    // that runs when it is due, whichever transfer set it. With the lock held.
    void CheckQuietTimeAfter(std::chrono::milliseconds delay);
    void ComeBack(std::uint64_t epoch);
    // Without the lock: the host may hold its own lock while a receiver waits for ours.
    std::unique_ptr<Platform::Midi::VirtualDevice> PresentDevice(KeyboardMode mode);

    Platform::Midi::DeviceHost& m_host;
    const KeyboardSettings m_settings;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_modeChanged;
    KeyboardModel m_model;
    // Presented and destroyed without m_mutex held, except when its own receiver withdraws it: a receiver
    // waits for m_mutex while its host holds its own lock, which presenting and withdrawing take.
    std::unique_ptr<Platform::Midi::VirtualDevice> m_device;
    bool m_presenting = false; // the mode is new, its device not yet stored
    bool m_quietCheckDue = false;
    bool m_stopping = false;
    Platform::Midi::CallbackThread m_thread; // last: it stops first
};

} // namespace Simulator
