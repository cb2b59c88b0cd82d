#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Midi {

// A device presented to the MIDI system by a device simulation. It is listed as an input and as an output
// under its name until it is destroyed, which makes it vanish.
class VirtualDevice {
public:
    virtual ~VirtualDevice() = default;
    // Sends one complete message to the programs that read this device.
    virtual void Send(std::vector<std::uint8_t> message) = 0;
};

// Where simulated devices appear: the simulated driver in this process, or the ALSA sequencer.
class DeviceHost {
public:
    // Gets every complete message written to the device, on the host's thread. It must not destroy the
    // device it belongs to.
    using Receiver = std::function<void(std::vector<std::uint8_t> message)>;

    virtual ~DeviceHost() = default;
    virtual std::unique_ptr<VirtualDevice> Present(const std::string& name, Receiver receiver) = 0;
    // Whether a receiver may destroy its own device after all: it is then gone before the message's sender
    // learns that the message was delivered.
    virtual bool ReceiverMayWithdraw() const { return false; }
};

} // namespace Platform::Midi
