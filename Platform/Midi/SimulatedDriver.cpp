#include "Platform/Midi/SimulatedDriver.h"

#include <algorithm>

namespace Platform::Midi {

struct SimulatedDriver::Device {
    std::string name;
    DeviceFaults* faults = nullptr;
    std::vector<std::weak_ptr<Input>> inputs;   // guarded by the driver's mutex
    std::vector<std::weak_ptr<Output>> outputs; // guarded by the driver's mutex
    std::mutex receiving;                       // held while the receiver runs
    Receiver receiver;                          // empty once the device is withdrawn
};

class SimulatedDriver::Presented final : public VirtualDevice {
public:
    Presented(SimulatedDriver& driver, std::shared_ptr<Device> device)
        : driver_(driver), device_(std::move(device)) {}
    ~Presented() override { driver_.withdraw(device_); }
    void send(std::vector<std::uint8_t> message) override {
        driver_.deliverToInputs(device_, std::move(message));
    }

private:
    SimulatedDriver& driver_;
    std::shared_ptr<Device> device_;
};

SimulatedDriver::SimulatedDriver(std::chrono::milliseconds latency) : latency_(latency) {}
SimulatedDriver::~SimulatedDriver() = default;

unsigned SimulatedDriver::inputCount() {
    std::lock_guard lock(mutex_);
    return static_cast<unsigned>(devices_.size());
}

unsigned SimulatedDriver::outputCount() {
    return inputCount();
}

Status SimulatedDriver::inputName(unsigned index, std::string& name) {
    return nameAt(index, name);
}

Status SimulatedDriver::outputName(unsigned index, std::string& name) {
    return nameAt(index, name);
}

Status SimulatedDriver::nameAt(unsigned index, std::string& name) {
    auto device = deviceAt(index);
    if (!device)
        return Status::BadDeviceIndex;
    if (device->faults->nameUnreadable)
        return Status::CapsUnreadable;
    name = device->name;
    return Status::Ok;
}

std::shared_ptr<SimulatedDriver::Device> SimulatedDriver::deviceAt(unsigned index) {
    std::lock_guard lock(mutex_);
    return index < devices_.size() ? devices_[index] : nullptr;
}

std::shared_ptr<SimulatedDriver::Device> SimulatedDriver::openable(unsigned index, Status& status) {
    auto device = deviceAt(index);
    status = !device ? Status::BadDeviceIndex : device->faults->openFails ? Status::OpenFailed : Status::Ok;
    return status == Status::Ok ? device : nullptr;
}

template <typename OpenHandle>
Status SimulatedDriver::list(const std::shared_ptr<Device>& device,
                             std::vector<std::weak_ptr<OpenHandle>>& handles,
                             std::shared_ptr<OpenHandle> opened, std::shared_ptr<OpenHandle>& handle) {
    {
        std::lock_guard lock(mutex_);
        if (std::find(devices_.begin(), devices_.end(), device) == devices_.end())
            return Status::OpenFailed; // it vanished meanwhile
        handles.push_back(opened);
    }
    handle = std::move(opened);
    handle->opened();
    return Status::Ok;
}

Status SimulatedDriver::openInput(unsigned index, InputCallback callback, std::uintptr_t instance,
                                  std::shared_ptr<Input>& input) {
    Status status;
    auto device = openable(index, status);
    if (!device)
        return status;
    DeviceFaults* faults = device->faults;
    auto start = [faults] {
        return !faults->startFails;
    };
    return list(device, device->inputs, std::make_shared<Input>(callback, instance, InputHooks{start, {}}),
                input);
}

Status SimulatedDriver::openOutput(unsigned index, OutputCallback callback, std::uintptr_t instance,
                                   std::shared_ptr<Output>& output) {
    Status status;
    auto device = openable(index, status);
    if (!device)
        return status;
    DeviceFaults* faults = device->faults;
    auto self = std::make_shared<std::weak_ptr<Output>>();
    auto send = [this, device, faults, self](std::vector<std::uint8_t> message, std::uint64_t ticket) {
        thread_.post(
            [device, faults, self, message = std::move(message), ticket] {
                {
                    std::lock_guard receiving(device->receiving);
                    if (device->receiver)
                        device->receiver(message);
                }
                if (ticket == 0 || faults->doneNeverComes)
                    return;
                if (auto output = self->lock())
                    output->complete(ticket);
            },
            latency_);
        return Status::Ok;
    };
    auto opened = std::make_shared<Output>(callback, instance, OutputHooks{send, {}});
    *self = opened;
    return list(device, device->outputs, opened, output);
}

std::unique_ptr<VirtualDevice> SimulatedDriver::present(const std::string& name, Receiver receiver) {
    auto device = std::make_shared<Device>();
    device->name = name;
    device->faults = &faults(name);
    device->receiver = std::move(receiver);
    std::lock_guard lock(mutex_);
    devices_.push_back(device);
    return std::make_unique<Presented>(*this, device);
}

DeviceFaults& SimulatedDriver::faults(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto& faults = faults_[name];
    if (!faults)
        faults = std::make_unique<DeviceFaults>();
    return *faults;
}

void SimulatedDriver::deliverToInputs(const std::shared_ptr<Device>& device,
                                      std::vector<std::uint8_t> message) {
    std::size_t pieceSize = device->faults->inputPieceSize;
    if (pieceSize == 0)
        pieceSize = message.size();
    for (std::size_t begin = 0; begin < message.size(); begin += pieceSize) {
        std::vector<std::uint8_t> piece(message.begin() + begin,
                                        message.begin() + std::min(message.size(), begin + pieceSize));
        thread_.post(
            [this, device, piece = std::move(piece)] {
                std::vector<std::shared_ptr<Input>> inputs;
                {
                    std::lock_guard lock(mutex_);
                    std::erase_if(device->inputs, [](auto& input) { return input.expired(); });
                    for (auto& input : device->inputs)
                        inputs.push_back(input.lock());
                }
                for (auto& input : inputs)
                    if (input)
                        input->receive(piece);
            },
            latency_);
    }
}

void SimulatedDriver::withdraw(const std::shared_ptr<Device>& device) {
    std::vector<std::weak_ptr<Input>> inputs;
    {
        std::lock_guard lock(mutex_);
        std::erase(devices_, device);
        inputs = device->inputs;
        for (auto& output : device->outputs)
            if (auto open = output.lock())
                open->vanish();
    }
    // Input the device sent before it went is still on its way, as on a wire; nothing comes after it.
    thread_.post(
        [inputs] {
            for (auto& input : inputs)
                if (auto open = input.lock())
                    open->vanish();
        },
        latency_);
    std::lock_guard receiving(device->receiving);
    device->receiver = nullptr;
}

} // namespace Platform::Midi
