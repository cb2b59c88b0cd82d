#include "Platform/Midi/Output.h"

#include "Platform/Midi/ShortMessage.h"

namespace Platform::Midi {

Output::Output(OutputCallback callback, std::uintptr_t instance, OutputHooks hooks)
    : Handle(std::move(hooks.detach)), callback_(callback), instance_(instance),
      send_(std::move(hooks.send)) {}

Output::~Output() {
    // A handle dropped without close: the client is gone, so neither its callback nor its headers are
    // touched any more.
    Lock lock(mutex_);
    if (closed_)
        return;
    inFlight_.clear();
    shutDown(lock, false);
}

Status Output::shortMessage(std::uint32_t packed) {
    auto status = static_cast<std::uint8_t>(packed & 0xFF);
    int length = shortMessageLength(status);
    if (status < 0x80 || length == 0)
        return Status::InvalidParameter;
    std::vector<std::uint8_t> message;
    for (int i = 0; i < length; ++i)
        message.push_back(static_cast<std::uint8_t>(packed >> (8 * i)));
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return Status::Closed;
        if (vanished_)
            return Status::DeviceGone;
    }
    return send_(std::move(message), 0);
}

Status Output::longMessage(Header& header) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        if (closed_)
            return Status::Closed;
        if (vanished_)
            return Status::DeviceGone;
        if (!(header.flags & kHeaderPrepared))
            return Status::NotPrepared;
        if (header.flags & kHeaderInQueue)
            return Status::StillQueued;
        header.flags = (header.flags & ~kHeaderDone) | kHeaderInQueue;
        ticket = ++lastTicket_;
        inFlight_[ticket] = &header;
    }
    // The driver works on a copy, so a late delivery never touches the client's memory.
    Status status = send_({header.data, header.data + header.bufferLength}, ticket);
    if (status != Status::Ok) {
        std::lock_guard lock(mutex_);
        if (inFlight_.erase(ticket) > 0)
            header.flags &= ~kHeaderInQueue;
    }
    return status;
}

Status Output::reset() {
    Lock lock(mutex_);
    if (closed_)
        return Status::Closed;
    while (!inFlight_.empty()) {
        Header* header = inFlight_.begin()->second;
        inFlight_.erase(inFlight_.begin());
        giveBack(lock, header);
    }
    return Status::Ok;
}

Status Output::close() {
    Lock lock(mutex_);
    if (closed_)
        return Status::Ok;
    if (!inFlight_.empty())
        return Status::StillQueued;
    shutDown(lock, true);
    lock.unlock();
    callback_(this, OutputMessage::Close, instance_, 0, 0);
    return Status::Ok;
}

void Output::opened() {
    callback_(this, OutputMessage::Open, instance_, 0, 0);
}

void Output::complete(std::uint64_t ticket) {
    Lock lock(mutex_);
    auto found = inFlight_.find(ticket);
    if (found == inFlight_.end()) // given back by reset already
        return;
    Header* header = found->second;
    inFlight_.erase(found);
    giveBack(lock, header);
}

void Output::giveBack(Lock& lock, Header* header) {
    header->flags = (header->flags & ~kHeaderInQueue) | kHeaderDone;
    callbacks_.run(lock, [&] {
        callback_(this, OutputMessage::Done, instance_, reinterpret_cast<std::uintptr_t>(header), 0);
    });
}

} // namespace Platform::Midi
