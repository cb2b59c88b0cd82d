#include "Platform/Midi/AlsaDeviceHost.h"

#include <utility>

namespace Platform::Midi {

namespace {

// Far more than any message of the devices simulated here.
constexpr std::size_t kLongestMessage = 1 << 16;

} // namespace

class AlsaDeviceHost::Presented final : public VirtualDevice {
public:
    Presented(AlsaDeviceHost& host, int port) : host_(host), port_(port) {}
    ~Presented() override { host_.withdraw(port_); }
    void send(std::vector<std::uint8_t> message) override { host_.sequencer_.send(port_, nullptr, message); }

private:
    AlsaDeviceHost& host_;
    int port_;
};

AlsaDeviceHost::AlsaDeviceHost(const std::string& clientName) : sequencer_(clientName) {
    sequencer_.startReading([this](const snd_seq_event_t& event) { onEvent(event); });
}

AlsaDeviceHost::~AlsaDeviceHost() = default;

std::unique_ptr<VirtualDevice> AlsaDeviceHost::present(const std::string& name, Receiver receiver) {
    int port = sequencer_.createPort(name, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ |
                                               SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    if (port < 0)
        return nullptr;
    std::lock_guard lock(mutex_);
    ports_[port].receiver = std::move(receiver);
    return std::make_unique<Presented>(*this, port);
}

void AlsaDeviceHost::withdraw(int port) {
    {
        std::lock_guard lock(mutex_);
        ports_.erase(port);
    }
    sequencer_.deletePort(port);
}

void AlsaDeviceHost::onEvent(const snd_seq_event_t& event) {
    auto bytes = sequencer_.bytesOf(event);
    if (bytes.empty())
        return;
    std::lock_guard lock(mutex_);
    auto found = ports_.find(event.dest.port);
    if (found == ports_.end())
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

} // namespace Platform::Midi
