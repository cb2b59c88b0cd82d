#pragma once

#include "Platform/Midi/CallbackThread.h"
#include "Platform/Midi/DeviceHost.h"
#include "Simulator/KeyboardModel.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace Simulator {

// The simulated KD25: presents its devices on a device host (the simulated driver, or the ALSA sequencer)
// under the name of its mode and answers on its own thread after the reply delay. Tests read what it
// received and which protocol rules were broken.
class SimulatedKeyboard {
public:
    using Bytes = KeyboardModel::Bytes;

    explicit SimulatedKeyboard(Platform::Midi::DeviceHost& host, KeyboardSettings settings = {});
    ~SimulatedKeyboard();
    SimulatedKeyboard(const SimulatedKeyboard&) = delete;
    SimulatedKeyboard& operator=(const SimulatedKeyboard&) = delete;

    KeyboardMode Mode() const;
    FirmwareVersion Version() const;
    bool WaitForMode(KeyboardMode mode, std::chrono::milliseconds timeout) const;
    void PowerCycle();

    std::vector<Bytes> Received() const;
    std::vector<std::string> Violations() const;
    Bytes Image() const;
    std::size_t Blocks() const;

private:
    void Handle(const Bytes& message, KeyboardModel::Clock::time_point at);
    void RestartAfter(std::chrono::milliseconds delay); // with the lock held
    void PresentDevice();                               // with the lock held

    Platform::Midi::DeviceHost& m_host;
    const KeyboardTimings m_timings;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_modeChanged;
    KeyboardModel m_model;
    std::unique_ptr<Platform::Midi::VirtualDevice> m_device;
    bool m_stopping = false;
    Platform::Midi::CallbackThread m_thread; // last: it stops first
};

} // namespace Simulator
