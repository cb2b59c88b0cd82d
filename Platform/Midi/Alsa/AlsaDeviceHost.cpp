#include "Platform/Midi/Alsa/AlsaDeviceHost.h"

#include "Platform/Midi/Alsa/AlsaDevices.h"

#include <utility>

namespace Platform::Midi {

namespace {

// Far more than any message of the devices simulated here.
constexpr std::size_t kLongestMessage = 1 << 16;

} // namespace

class AlsaDeviceHost::Presented final : public VirtualDevice {
public:
    Presented(AlsaDeviceHost& host, int port) : m_host(host), m_port(port) {}
    ~Presented() override { m_host.Withdraw(m_port); }
    void Send(std::vector<std::uint8_t> message) override {
        m_host.m_sequencer.Send(m_port, nullptr, message);
    }

private:
    AlsaDeviceHost& m_host;
    int m_port;
};

AlsaDeviceHost::AlsaDeviceHost(const std::string& clientName) : m_sequencer(clientName) {
    m_sequencer.StartReading([this](const snd_seq_event_t& event) { OnEvent(event); });
}

AlsaDeviceHost::~AlsaDeviceHost() = default;

std::unique_ptr<VirtualDevice> AlsaDeviceHost::Present(const std::string& name, Receiver receiver) {
    int port = m_sequencer.CreatePort(name, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    if (port < 0)
        return nullptr;
    std::lock_guard lock(m_mutex);
    m_ports[port].receiver = std::move(receiver);
    return std::make_unique<Presented>(*this, port);
}

void AlsaDeviceHost::Withdraw(int port) {
    {
        std::lock_guard lock(m_mutex);
        m_ports.erase(port);
    }
    m_sequencer.DeletePort(port);
}

void AlsaDeviceHost::OnEvent(const snd_seq_event_t& event) {
    auto bytes = m_sequencer.BytesOf(event);
    if (bytes.empty())
        return;
    std::lock_guard lock(m_mutex);
    auto found = m_ports.find(event.dest.port);
    if (found == m_ports.end())
        return;
    Port& port = found->second;
    if (event.type != SND_SEQ_EVENT_SYSEX) {
        port.receiver(std::move(bytes));
        return;
    }
    // The sequencer may split a long message into several events.
    if (bytes.front() == 0xF0)
        port.sysEx.clear();
    else if (port.sysEx.empty())
        return; // the rest of a message whose start we never saw
    port.sysEx.insert(port.sysEx.end(), bytes.begin(), bytes.end());
    if (port.sysEx.back() == 0xF7)
        port.receiver(std::exchange(port.sysEx, {}));
    else if (port.sysEx.size() > kLongestMessage)
        port.sysEx.clear(); // a message without an end: dropped, it cannot be meant for a device
}

// Here rather than beside CreateAlsaDriver, so that a program that only drives the keyboard does not carry
// the device host, which only the tests of the ALSA driver use.
std::unique_ptr<DeviceHost> CreateAlsaDeviceHost(const std::string& clientName) {
    auto host = std::make_unique<AlsaDeviceHost>(clientName);
    if (!host->IsOpen())
        return nullptr;
    return host;
}

} // namespace Platform::Midi
