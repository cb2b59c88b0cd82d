#pragma once

#include "Platform/Midi/Alsa/AlsaSequencer.h"
#include "Platform/Midi/DeviceHost.h"

#include <map>
#include <mutex>

namespace Platform::Midi {

// Presents simulated devices as ports of an ALSA sequencer client, so that programs on the real sequencer
// can find, read and write them.
class AlsaDeviceHost final : public DeviceHost {
public:
    explicit AlsaDeviceHost(const std::string& clientName);
    ~AlsaDeviceHost() override;

    bool IsOpen() const { return m_sequencer.IsOpen(); }
    std::unique_ptr<VirtualDevice> Present(const std::string& name, Receiver receiver) override;

private:
    class Presented;
    struct Port {
        Receiver receiver;
        std::vector<std::uint8_t> sysEx; // a system-exclusive message that came in pieces so far
    };

    void OnEvent(const snd_seq_event_t& event);
    void Withdraw(int port);

    std::mutex m_mutex; // held while a receiver runs
    std::map<int, Port> m_ports;
    AlsaSequencer m_sequencer; // last: its reader stops before the ports go
};

} // namespace Platform::Midi
