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

    KeyboardMode mode() const;
    FirmwareVersion version() const;
    bool waitForMode(KeyboardMode mode, std::chrono::milliseconds timeout) const;
    void powerCycle();

    std::vector<Bytes> received() const;
    std::vector<std::string> violations() const;
    Bytes image() const;
    std::size_t blocks() const;

private:
    void handle(const Bytes& message, KeyboardModel::Clock::time_point at);
    void restartAfter(std::chrono::milliseconds delay); // with the lock held
    void presentDevice();                               // with the lock held

    Platform::Midi::DeviceHost& host_;
    const KeyboardTimings timings_;
    const bool countsBlocks_;
    mutable std::mutex mutex_;
    mutable std::condition_variable modeChanged_;
    KeyboardModel model_;
    std::unique_ptr<Platform::Midi::VirtualDevice> device_;
    bool stopping_ = false;
    Platform::Midi::CallbackThread thread_; // last: it stops first
};

} // namespace Simulator
