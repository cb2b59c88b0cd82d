/*
 * Plays MIDI devices inside the process: what is sent to an opened output reaches the device's
 * receiver, and what the device sends reaches the inputs opened on it. Both directions are posted
 * to m_thread with m_latency, so neither is delivered inside the sending call. m_mutex guards the
 * device list, the handle lists and the fault table, while a device's own lock covers its
 * receiver. Handles are listed weakly, so the driver does not keep them open. Withdrawing a device
 * unlists it, tells its outputs at once and its inputs after the latency, then drops the receiver.
 */
#include "Platform/Midi/SimulatedDriver.h"

#include <algorithm>

namespace Platform::Midi {

namespace {

// The device whose receiver runs on this thread, which holds that device's receiving lock.
thread_local const void* receivingDevice = nullptr;

} // namespace

// Shared by the driver's list, the presenter's object, the send hooks and the posted work, so it
// can outlive its withdrawal until the last of them lets go.
struct SimulatedDriver::Device {
    std::string name;
    // Points into m_faults, whose entries are never erased, so it holds as long as the driver
    // does; devices of one name share it.
    DeviceFaults* faults = nullptr;
    std::vector<std::weak_ptr<Input>> inputs;   // guarded by the driver's mutex
    std::vector<std::weak_ptr<Output>> outputs; // guarded by the driver's mutex
    std::mutex receiving;                       // held while the receiver runs
    Receiver receiver;                          // empty once the device is withdrawn
};

// The presenter's end of a device: destroying it withdraws the device. It refers to the driver, so
// it must be destroyed first.
class SimulatedDriver::Presented final : public VirtualDevice {
public:
    Presented(SimulatedDriver& driver, std::shared_ptr<Device> device)
        : m_driver(driver), m_device(std::move(device)) {}
    ~Presented() override { m_driver.Withdraw(m_device); }
    void Send(std::vector<std::uint8_t> message) override {
        m_driver.DeliverToInputs(m_device, std::move(message));
    }

private:
    SimulatedDriver& m_driver;
    std::shared_ptr<Device> m_device;
};

SimulatedDriver::SimulatedDriver(std::chrono::milliseconds latency) : m_latency(latency) {}
SimulatedDriver::~SimulatedDriver() = default;

unsigned SimulatedDriver::InputCount() {
    std::lock_guard lock(m_mutex);
    return static_cast<unsigned>(m_devices.size());
}

unsigned SimulatedDriver::OutputCount() {
    return InputCount();
}

Status SimulatedDriver::InputName(unsigned index, std::string& name) {
    return NameAt(index, name);
}

Status SimulatedDriver::OutputName(unsigned index, std::string& name) {
    return NameAt(index, name);
}

Status SimulatedDriver::NameAt(unsigned index, std::string& name) {
    auto device = DeviceAt(index);
    if (!device)
        return Status::BadDeviceIndex;
    if (device->faults->nameUnreadable)
        return Status::CapsUnreadable;
    name = device->name;
    return Status::Ok;
}

// The pointer keeps the device alive once the lock is released, but not listed: it may be
// withdrawn before the caller acts, which is why List looks again.
std::shared_ptr<SimulatedDriver::Device> SimulatedDriver::DeviceAt(unsigned index) {
    std::lock_guard lock(m_mutex);
    return index < m_devices.size() ? m_devices[index] : nullptr;
}

std::shared_ptr<SimulatedDriver::Device> SimulatedDriver::Openable(unsigned index, Status& status) {
    auto device = DeviceAt(index);
    // A missing device has to be ruled out first, since the second test reads through the pointer.
    status = !device ? Status::BadDeviceIndex : device->faults->openFails ? Status::OpenFailed : Status::Ok;
    return status == Status::Ok ? device : nullptr;
}

// The search and the listing share one lock, so a withdrawal either comes first and the open
// fails, or comes later and finds the handle in the list to make it vanish. The caller's `handle`
// is filled before Opened is called, and that call is made with the lock released.
template <typename OpenHandle>
Status SimulatedDriver::List(const std::shared_ptr<Device>& device,
                             std::vector<std::weak_ptr<OpenHandle>>& handles,
                             std::shared_ptr<OpenHandle> opened, std::shared_ptr<OpenHandle>& handle) {
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_devices.begin(), m_devices.end(), device) == m_devices.end())
            return Status::OpenFailed; // it vanished meanwhile
        handles.push_back(opened);
    }
    handle = std::move(opened);
    handle->Opened();
    return Status::Ok;
}

Status SimulatedDriver::OpenInput(unsigned index, InputCallback callback, std::uintptr_t instance,
                                  std::shared_ptr<Input>& input) {
    Status status;
    auto device = Openable(index, status);
    if (!device)
        return status;
    DeviceFaults* faults = device->faults;
    // The switch is read when the hook runs, so changing it also affects inputs that are already
    // open.
    auto start = [faults] {
        return !faults->startFails;
    };
    return List(device, device->inputs, std::make_shared<Input>(callback, instance, InputHooks{start, {}}),
                input);
}

Status SimulatedDriver::OpenOutput(unsigned index, OutputCallback callback, std::uintptr_t instance,
                                   std::shared_ptr<Output>& output) {
    Status status;
    auto device = Openable(index, status);
    if (!device)
        return status;
    DeviceFaults* faults = device->faults;
    // The send hook needs its own output, which does not exist until the hook is passed to it, so
    // the pointer is filled in afterwards. It is weak because an output whose hook held it
    // strongly would keep itself alive.
    auto self = std::make_shared<std::weak_ptr<Output>>();
    // With a latency of 5 ms the receiver gets the message after about 5 ms and Complete follows
    // at about 10 ms. Ticket 0 asks for no completion.
    auto send = [this, device, faults, self](std::vector<std::uint8_t> message, std::uint64_t ticket) {
        m_thread.Post(
            [this, device, faults, self, message = std::move(message), ticket] {
                DeliverToDevice(*device, message);
                if (ticket == 0 || faults->doneNeverComes)
                    return;
                // Behind whatever the device sent meanwhile, which took the same time to come back.
                m_thread.Post(
                    [self, ticket] {
                        if (auto output = self->lock())
                            output->Complete(ticket);
                    },
                    m_latency);
            },
            m_latency);
        // Ok means only that the message was queued; if the device is withdrawn before delivery,
        // the message is dropped without a report here.
        return Status::Ok;
    };
    auto opened = std::make_shared<Output>(callback, instance, OutputHooks{send, {}});
    *self = opened;
    return List(device, device->outputs, opened, output);
}

std::unique_ptr<VirtualDevice> SimulatedDriver::Present(const std::string& name, Receiver receiver) {
    auto device = std::make_shared<Device>();
    device->name = name;
    // Faults takes m_mutex itself, so this has to come before the lock below: the mutex is not
    // recursive.
    device->faults = &Faults(name);
    device->receiver = std::move(receiver);
    std::lock_guard lock(m_mutex);
    m_devices.push_back(device);
    return std::make_unique<Presented>(*this, device);
}

DeviceFaults& SimulatedDriver::Faults(const std::string& name) {
    std::lock_guard lock(m_mutex);
    // The entry is made on first use, so the switches can be set before a device of that name is
    // presented.
    auto& faults = m_faults[name];
    if (!faults)
        faults = std::make_unique<DeviceFaults>();
    return *faults;
}

void SimulatedDriver::DeliverToInputs(const std::shared_ptr<Device>& device,
                                      std::vector<std::uint8_t> message) {
    // A piece size of 4 splits 10 bytes into 4, 4 and 2, each posted separately and in order; 0
    // keeps the message whole. An empty message posts nothing.
    std::size_t pieceSize = device->faults->inputPieceSize;
    if (pieceSize == 0)
        pieceSize = message.size();
    for (std::size_t begin = 0; begin < message.size(); begin += pieceSize) {
        std::vector<std::uint8_t> piece(message.begin() + begin,
                                        message.begin() + std::min(message.size(), begin + pieceSize));
        m_thread.Post(
            [this, device, piece = std::move(piece)] {
                // The inputs are looked up on delivery, so one opened during the latency still
                // hears the message. Receive is called after the lock is released, so that a
                // callback which comes back to the driver does not deadlock.
                std::vector<std::shared_ptr<Input>> inputs;
                {
                    std::lock_guard lock(m_mutex);
                    std::erase_if(device->inputs, [](auto& input) { return input.expired(); });
                    for (auto& input : device->inputs)
                        inputs.push_back(input.lock());
                }
                // An input can expire between the clean-up and its lock(), hence the null test.
                for (auto& input : inputs)
                    if (input)
                        input->Receive(piece);
            },
            m_latency);
    }
}

void SimulatedDriver::Withdraw(const std::shared_ptr<Device>& device) {
    std::vector<std::weak_ptr<Input>> inputs;
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_devices, device);
        // Copied while the device is being unlisted: List adds no handle after that, so the copy
        // misses none.
        inputs = device->inputs;
        for (auto& output : device->outputs)
            if (auto open = output.lock())
                open->Vanish();
    }
    // Input the device sent before it went is still on its way, as on a wire; nothing comes after it.
    m_thread.Post(
        [inputs] {
            for (auto& input : inputs)
                if (auto open = input.lock())
                    open->Vanish();
        },
        m_latency);
    // A receiver withdrawing its own device already holds `receiving` on this thread, and locking
    // it again would deadlock. Any other caller waits below for a running receiver to finish, so
    // the receiver is not called after Withdraw returns.
    if (receivingDevice == device.get()) {
        device->receiver = nullptr; // its receiver runs on a copy
        return;
    }
    std::lock_guard receiving(device->receiving);
    device->receiver = nullptr;
}

void SimulatedDriver::DeliverToDevice(Device& device, const std::vector<std::uint8_t>& message) {
    std::lock_guard lock(device.receiving);
    // A message still on its way when the device was withdrawn ends here.
    if (!device.receiver)
        return;
    Receiver receiver = device.receiver; // the original goes if the receiver withdraws its device
    // The destructor clears the mark even if the receiver throws. As `marked` is declared after
    // the lock, the mark goes before the lock is released.
    struct Marked {
        explicit Marked(const Device& device) { receivingDevice = &device; }
        ~Marked() { receivingDevice = nullptr; }
    } marked{device};
    receiver(message);
}

} // namespace Platform::Midi
