#pragma once

#include "Platform/Midi/CallbackThread.h"
#include "Platform/Midi/DeviceFaults.h"
#include "Platform/Midi/DeviceHost.h"
#include "Platform/Midi/Driver.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Midi {

// Virtual devices in this process. Every device presented here is listed both as an input and as an
// output, in the order of presentation. Input, done messages and the devices' receivers all run on the
// driver's one callback thread, `latency` after they were sent. The Done of a long message follows what its
// device sent while receiving it, and a receiver may withdraw its own device: the sender then finds the
// device gone before it hears that the message was delivered.
class SimulatedDriver final : public Driver, public DeviceHost {
public:
    explicit SimulatedDriver(std::chrono::milliseconds latency = {});
    ~SimulatedDriver() override;

    unsigned InputCount() override;
    Status InputName(unsigned index, std::string& name) override;
    unsigned OutputCount() override;
    Status OutputName(unsigned index, std::string& name) override;
    Status OpenInput(unsigned index, InputCallback callback, std::uintptr_t instance,
                     std::shared_ptr<Input>& input) override;
    Status OpenOutput(unsigned index, OutputCallback callback, std::uintptr_t instance,
                      std::shared_ptr<Output>& output) override;

    std::unique_ptr<VirtualDevice> Present(const std::string& name, Receiver receiver) override;
    bool ReceiverMayWithdraw() const override { return true; }

    // The switches for every device of this name, now and later.
    DeviceFaults& Faults(const std::string& name);

private:
    struct Device;
    class Presented;

    std::shared_ptr<Device> DeviceAt(unsigned index);
    std::shared_ptr<Device> Openable(unsigned index, Status& status);
    // Lists a new handle with its device, unless the device vanished meanwhile.
    template <typename OpenHandle>
    Status List(const std::shared_ptr<Device>& device, std::vector<std::weak_ptr<OpenHandle>>& handles,
                std::shared_ptr<OpenHandle> opened, std::shared_ptr<OpenHandle>& handle);
    Status NameAt(unsigned index, std::string& name);
    static void DeliverToDevice(Device& device, const std::vector<std::uint8_t>& message);
    void DeliverToInputs(const std::shared_ptr<Device>& device, std::vector<std::uint8_t> message);
    void Withdraw(const std::shared_ptr<Device>& device);

    std::mutex m_mutex;
    std::vector<std::shared_ptr<Device>> m_devices;
    std::map<std::string, std::unique_ptr<DeviceFaults>> m_faults;
    const std::chrono::milliseconds m_latency;
    CallbackThread m_thread; // last: it stops before the devices go
};

} // namespace Platform::Midi
