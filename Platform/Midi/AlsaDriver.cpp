/*
 * Offers other ALSA clients' ports as numbered MIDI inputs and outputs. Each name or open call
 * looks its index up in a fresh port list. An opened input gets a private port subscribed to its
 * device, while all outputs send from mainPort_. On the reader thread, onEvent routes MIDI by the
 * receiving port and passes exit announcements to vanish. The two maps, guarded by mutex_, hold
 * weak pointers, so they keep no device open, and the detach hooks remove the entries.
 */
#include "Platform/Midi/AlsaDriver.h"

namespace Platform::Midi {

namespace {

// Both bits are required, since a port has to accept subscriptions as well as plain access to be
// listed.
constexpr unsigned kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
// Our own ports stay out of other programs' lists.
constexpr unsigned kPrivate = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT;

// A negative port matches the whole client: 20 with -1 fits 20:0 and 20:3, 20 with 1 only 20:1.
bool sameAddress(snd_seq_addr_t a, int client, int port) {
    return a.client == client && (port < 0 || a.port == port);
}

} // namespace

AlsaDriver::AlsaDriver() : sequencer_("Flashwell") {
    if (!sequencer_.isOpen())
        return;
    // The port number is stored before the reader starts. If it is negative, openOutput refuses to
    // open anything.
    mainPort_ = sequencer_.createPort("Flashwell", kPrivate);
    sequencer_.connectFrom(mainPort_, {SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE});
    sequencer_.startReading([this](const snd_seq_event_t& event) { onEvent(event); });
}

AlsaDriver::~AlsaDriver() = default;

unsigned AlsaDriver::inputCount() {
    return static_cast<unsigned>(sequencer_.ports(kReadable).size());
}

unsigned AlsaDriver::outputCount() {
    return static_cast<unsigned>(sequencer_.ports(kWritable).size());
}

Status AlsaDriver::inputName(unsigned index, std::string& name) {
    return nameAt(kReadable, index, name);
}

Status AlsaDriver::outputName(unsigned index, std::string& name) {
    return nameAt(kWritable, index, name);
}

// An index counts only for the list of the moment: when A, B, C loses A, index 1 moves from B to
// C.
std::optional<AlsaSequencer::Port> AlsaDriver::portAt(unsigned capabilities, unsigned index) {
    auto ports = sequencer_.ports(capabilities);
    if (index >= ports.size())
        return std::nullopt;
    return ports[index];
}

Status AlsaDriver::nameAt(unsigned capabilities, unsigned index, std::string& name) {
    auto port = portAt(capabilities, index);
    if (!port)
        return Status::BadDeviceIndex;
    name = port->name;
    return Status::Ok;
}

Status AlsaDriver::openInput(unsigned index, InputCallback callback, std::uintptr_t instance,
                             std::shared_ptr<Input>& input) {
    auto device = portAt(kReadable, index);
    if (!device)
        return Status::BadDeviceIndex;
    snd_seq_addr_t source = device->address;
    // A port for each opened input lets onEvent tell from the destination port alone which input
    // an event is for, even when two inputs read the same device.
    int port = sequencer_.createPort("Flashwell input", kPrivate);
    if (port < 0)
        return Status::OpenFailed;
    if (sequencer_.connectFrom(port, source) < 0) {
        // Undoes the port creation, so a failed open leaves no port behind.
        sequencer_.deletePort(port);
        return Status::OpenFailed;
    }
    // The entry goes before the port. Once deleted, the port's number may be given to a new input,
    // whose entry a late erase would remove.
    auto detach = [this, port, source] {
        {
            std::lock_guard lock(mutex_);
            inputs_.erase(port);
        }
        sequencer_.disconnectFrom(port, source);
        sequencer_.deletePort(port);
    };
    auto opened = std::make_shared<Input>(callback, instance, InputHooks{{}, detach});
    {
        std::lock_guard lock(mutex_);
        // Events that arrive after the subscription but before this entry find no input in onEvent
        // and are ignored.
        inputs_[port] = {source, opened};
    }
    input = opened;
    input->opened();
    return Status::Ok;
}

Status AlsaDriver::openOutput(unsigned index, OutputCallback callback, std::uintptr_t instance,
                              std::shared_ptr<Output>& output) {
    auto device = portAt(kWritable, index);
    if (!device)
        return Status::BadDeviceIndex;
    if (mainPort_ < 0)
        return Status::OpenFailed;
    snd_seq_addr_t destination = device->address;
    // The send hook has to exist before the Output it completes, so it shares this holder, filled
    // in once the Output is made. The pointer inside is weak because the Output's own hook refers
    // to it; a strong one would keep the Output alive forever.
    auto self = std::make_shared<std::weak_ptr<Output>>();
    auto send = [this, destination, self](std::vector<std::uint8_t> message, std::uint64_t ticket) {
        if (sequencer_.send(mainPort_, &destination, message) < 0)
            return Status::SendFailed;
        // The kernel has taken the message; the done message comes from the reader thread, as the
        // callback thread's own.
        if (ticket != 0)
            sequencer_.post([self, ticket] {
                // An output released before this job runs gets no completion.
                if (auto open = self->lock())
                    open->complete(ticket);
            });
        return Status::Ok;
    };
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        // Outputs have no port of their own to serve as key, and several may share a destination,
        // so each gets a number, starting at 1.
        id = ++lastOutput_;
    }
    auto detach = [this, id] {
        std::lock_guard lock(mutex_);
        outputs_.erase(id);
    };
    auto opened = std::make_shared<Output>(callback, instance, OutputHooks{send, detach});
    *self = opened;
    {
        std::lock_guard lock(mutex_);
        outputs_[id] = {destination, opened};
    }
    output = opened;
    output->opened();
    return Status::Ok;
}

void AlsaDriver::onEvent(const snd_seq_event_t& event) {
    switch (event.type) {
    case SND_SEQ_EVENT_PORT_EXIT:
        vanish(event.data.addr.client, event.data.addr.port);
        return;
    case SND_SEQ_EVENT_CLIENT_EXIT:
        vanish(event.data.addr.client, -1);
        return;
    default:
        break;
    }
    std::shared_ptr<Input> input;
    {
        std::lock_guard lock(mutex_);
        auto found = inputs_.find(event.dest.port);
        if (found == inputs_.end())
            return;
        // The strong reference keeps the input alive while receive runs without the lock, so code
        // reached from there can take mutex_, as opening and detaching do.
        input = found->second.input.lock();
    }
    if (!input)
        return;
    auto bytes = sequencer_.bytesOf(event);
    input->receive(bytes);
}

// Both maps are searched, because one port can be open as input and output, and more than once.
void AlsaDriver::vanish(int client, int port) {
    std::lock_guard lock(mutex_);
    for (auto& [local, open] : inputs_)
        if (auto input = open.input.lock(); input && sameAddress(open.source, client, port))
            input->vanish();
    for (auto& [id, open] : outputs_)
        if (auto output = open.output.lock(); output && sameAddress(open.destination, client, port))
            output->vanish();
}

} // namespace Platform::Midi
