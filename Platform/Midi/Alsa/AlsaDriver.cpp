/*
 * Lists sequencer ports as MIDI inputs and outputs and opens them as shared handles. Each input
 * gets a local port of its own, connected from the device, while all outputs send from m_mainPort,
 * which also hears the system's announcements. Events arrive in OnEvent, which passes device data
 * to the matching Input and turns the exit of a port or client into Vanish. The lists of open
 * handles, guarded by m_mutex, hold weak references: callers own the handles, and each handle's
 * detach hook removes its entry.
 */
#include "Platform/Midi/Alsa/AlsaDriver.h"

namespace Platform::Midi {

namespace {

constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
// Our own ports stay out of other programs' lists.
constexpr unsigned kPrivate = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT;

// A negative port stands for the whole client: client 20 with port -1 matches both 20:0 and 20:3.
bool SameAddress(snd_seq_addr_t a, int client, int port) {
    return a.client == client && (port < 0 || a.port == port);
}

} // namespace

AlsaDriver::AlsaDriver() : m_sequencer("Flashwell") {
    if (!m_sequencer.IsOpen())
        return;
    m_mainPort = m_sequencer.CreatePort("Flashwell", kPrivate);
    m_sequencer.ConnectFrom(m_mainPort, {SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE});
    m_sequencer.StartReading([this](const snd_seq_event_t& event) { OnEvent(event); });
}

AlsaDriver::~AlsaDriver() = default;

unsigned AlsaDriver::InputCount() {
    return static_cast<unsigned>(m_sequencer.Ports(kReadable).size());
}

unsigned AlsaDriver::OutputCount() {
    return static_cast<unsigned>(m_sequencer.Ports(kWritable).size());
}

Status AlsaDriver::InputName(unsigned index, std::string& name) {
    return NameAt(kReadable, index, name);
}

Status AlsaDriver::OutputName(unsigned index, std::string& name) {
    return NameAt(kWritable, index, name);
}

// The list is fetched anew on each call, so an index from an earlier count may name another port,
// or none, once devices have come or gone.
std::optional<AlsaSequencer::Port> AlsaDriver::PortAt(unsigned capabilities, unsigned index) {
    auto ports = m_sequencer.Ports(capabilities);
    if (index >= ports.size())
        return std::nullopt;
    return ports[index];
}

Status AlsaDriver::NameAt(unsigned capabilities, unsigned index, std::string& name) {
    auto port = PortAt(capabilities, index);
    if (!port)
        return Status::BadDeviceIndex;
    name = port->name;
    return Status::Ok;
}

Status AlsaDriver::OpenInput(unsigned index, InputCallback callback, std::uintptr_t instance,
                             std::shared_ptr<Input>& input) {
    auto device = PortAt(kReadable, index);
    if (!device)
        return Status::BadDeviceIndex;
    snd_seq_addr_t source = device->address;
    int port = m_sequencer.CreatePort("Flashwell input", kPrivate);
    if (port < 0)
        return Status::OpenFailed;
    if (m_sequencer.ConnectFrom(port, source) < 0) {
        m_sequencer.DeletePort(port);
        return Status::OpenFailed;
    }
    // The entry goes first, so that events still arriving find no input. The hook works through
    // this, so the driver must exist when it runs.
    auto detach = [this, port, source] {
        {
            std::lock_guard lock(m_mutex);
            m_inputs.erase(port);
        }
        m_sequencer.DisconnectFrom(port, source);
        m_sequencer.DeletePort(port);
    };
    auto opened = std::make_shared<Input>(callback, instance, InputHooks{{}, detach});
    {
        // Events that arrive between the connection and this entry are dropped by OnEvent.
        std::lock_guard lock(m_mutex);
        m_inputs[port] = {source, opened};
    }
    // Set before Opened, so that anything reached from there already finds the caller's pointer
    // filled.
    input = opened;
    input->Opened();
    return Status::Ok;
}

Status AlsaDriver::OpenOutput(unsigned index, OutputCallback callback, std::uintptr_t instance,
                              std::shared_ptr<Output>& output) {
    auto device = PortAt(kWritable, index);
    if (!device)
        return Status::BadDeviceIndex;
    if (m_mainPort < 0)
        return Status::OpenFailed;
    snd_seq_addr_t destination = device->address;
    // The send hook needs the Output that is built from it, so it gets a box that is filled
    // afterwards. The box holds a weak pointer: a strong one would make the output own itself and
    // never go.
    auto self = std::make_shared<std::weak_ptr<Output>>();
    auto send = [this, destination, self](std::vector<std::uint8_t> message, std::uint64_t ticket) {
        if (m_sequencer.Send(m_mainPort, &destination, message) < 0)
            return Status::SendFailed;
        // The kernel has taken the message; the done message comes from the reader thread, as the
        // callback thread's own.
        if (ticket != 0)
            m_sequencer.Post([self, ticket] {
                // The handle may have gone before the posted call runs; then nobody is told.
                if (auto open = self->lock())
                    open->Complete(ticket);
            });
        return Status::Ok;
    };
    std::uint64_t id = 0;
    {
        std::lock_guard lock(m_mutex);
        // Outputs share one local port, which therefore cannot be their key as it is for inputs; a
        // counter starting at 1 is.
        id = ++m_lastOutput;
    }
    auto detach = [this, id] {
        std::lock_guard lock(m_mutex);
        m_outputs.erase(id);
    };
    auto opened = std::make_shared<Output>(callback, instance, OutputHooks{send, detach});
    *self = opened;
    {
        std::lock_guard lock(m_mutex);
        m_outputs[id] = {destination, opened};
    }
    output = opened;
    output->Opened();
    return Status::Ok;
}

void AlsaDriver::OnEvent(const snd_seq_event_t& event) {
    // Any local client may address the driver's ports directly: the news of ports and clients that went
    // counts only from the system, and input only from the device that was connected.
    if (event.source.client == SND_SEQ_CLIENT_SYSTEM) {
        if (event.type == SND_SEQ_EVENT_PORT_EXIT)
            Vanish(event.data.addr.client, event.data.addr.port);
        else if (event.type == SND_SEQ_EVENT_CLIENT_EXIT)
            Vanish(event.data.addr.client, -1);
        return;
    }
    // Declared outside the lock, so that if this becomes the last reference, the detach hook runs
    // with the mutex free. Receive is also called without it.
    std::shared_ptr<Input> input;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_inputs.find(event.dest.port);
        if (found == m_inputs.end() ||
            !SameAddress(found->second.source, event.source.client, event.source.port))
            return;
        input = found->second.input.lock();
    }
    if (!input)
        return;
    auto bytes = m_sequencer.BytesOf(event);
    input->Receive(bytes);
}

void AlsaDriver::Vanish(int client, int port) {
    // Handles are told outside the lock: the last pointer to one may go meanwhile, and its detach takes
    // the lock and changes the lists.
    std::vector<std::shared_ptr<Input>> inputs;
    std::vector<std::shared_ptr<Output>> outputs;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [local, open] : m_inputs)
            if (auto input = open.input.lock(); input && SameAddress(open.source, client, port))
                inputs.push_back(std::move(input));
        for (auto& [id, open] : m_outputs)
            if (auto output = open.output.lock(); output && SameAddress(open.destination, client, port))
                outputs.push_back(std::move(output));
    }
    // The strong pointers collected above keep each handle alive until it has been told, even if
    // its owner lets go meanwhile.
    for (auto& input : inputs)
        input->Vanish();
    for (auto& output : outputs)
        output->Vanish();
}

} // namespace Platform::Midi
