#include "tests/Support/MidiHost.h"

#include "Platform/Midi/ShortMessage.h"

#include <algorithm>

namespace TestSupport {

using namespace Platform::Midi;

std::optional<unsigned> findDevice(Driver& driver, const std::string& name, bool input) {
    unsigned count = input ? driver.inputCount() : driver.outputCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string found;
        Status status = input ? driver.inputName(i, found) : driver.outputName(i, found);
        if (status == Status::Ok && found.find(name) != std::string::npos)
            return i;
    }
    return std::nullopt;
}

MidiHost::MidiHost(Driver& driver) : driver_(driver) {}

MidiHost::~MidiHost() {
    close();
}

Status MidiHost::open(const std::string& name) {
    auto in = findDevice(driver_, name, true);
    auto out = findDevice(driver_, name, false);
    if (!in || !out)
        return Status::BadDeviceIndex;
    auto instance = reinterpret_cast<std::uintptr_t>(this);
    if (Status status = driver_.openInput(*in, &MidiHost::onInput, instance, input_); status != Status::Ok)
        return status;
    for (std::size_t i = 0; i < headers_.size(); ++i) {
        headers_[i] = {memory_[i].data(), static_cast<std::uint32_t>(memory_[i].size()), 0, i, 0};
        input_->prepare(headers_[i]);
        input_->addBuffer(headers_[i]);
    }
    if (Status status = input_->start(); status != Status::Ok) {
        close();
        return status;
    }
    return driver_.openOutput(*out, &MidiHost::onOutput, instance, output_);
}

Status MidiHost::close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    Status status = Status::Ok;
    if (input_) {
        input_->reset();
        for (auto& header : headers_)
            input_->unprepare(header);
        status = input_->close();
        input_.reset();
    }
    if (output_) {
        output_->reset();
        if (Status closed = output_->close(); status == Status::Ok)
            status = closed;
        output_.reset();
    }
    return status;
}

Status MidiHost::send(std::span<const std::uint8_t> message, std::chrono::milliseconds doneTimeout) {
    if (!output_)
        return Status::Closed;
    if (message.empty() || message[0] != 0xF0) {
        std::uint32_t packed = 0;
        for (std::size_t i = 0; i < message.size() && i < 3; ++i)
            packed |= std::uint32_t{message[i]} << (8 * i);
        return output_->shortMessage(packed);
    }
    Bytes copy(message.begin(), message.end());
    Header header{copy.data(), static_cast<std::uint32_t>(copy.size()),
                  static_cast<std::uint32_t>(copy.size())};
    {
        std::lock_guard lock(mutex_);
        done_ = false;
    }
    output_->prepare(header);
    Status status = output_->longMessage(header);
    if (status == Status::Ok) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, doneTimeout, [&] { return done_; })) {
            lock.unlock();
            output_->reset(); // takes the header back before its memory goes
            status = Status::SendFailed;
        }
    }
    output_->unprepare(header);
    return status;
}

std::optional<Bytes> MidiHost::nextMessage(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, timeout, [&] { return !messages_.empty(); }))
        return std::nullopt;
    Bytes message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

std::vector<std::uint32_t> MidiHost::bufferSizes() const {
    std::lock_guard lock(mutex_);
    return bufferSizes_;
}

std::vector<std::uint32_t> MidiHost::timeStamps() const {
    std::lock_guard lock(mutex_);
    return timeStamps_;
}

int MidiHost::longErrors() const {
    std::lock_guard lock(mutex_);
    return longErrors_;
}

void MidiHost::onInput(Input* handle, InputMessage message, std::uintptr_t instance, std::uintptr_t param1,
                       std::uintptr_t param2) {
    auto& host = *reinterpret_cast<MidiHost*>(instance);
    switch (message) {
    case InputMessage::Data: {
        Bytes bytes;
        int length = std::max(1, shortMessageLength(static_cast<std::uint8_t>(param1)));
        for (int i = 0; i < length; ++i)
            bytes.push_back(static_cast<std::uint8_t>(param1 >> (8 * i)));
        std::lock_guard lock(host.mutex_);
        host.timeStamps_.push_back(static_cast<std::uint32_t>(param2));
        host.messages_.push_back(std::move(bytes));
        host.arrived_.notify_all();
        return;
    }
    case InputMessage::LongData:
        host.longData(*reinterpret_cast<Header*>(param1));
        break;
    case InputMessage::LongError: {
        std::lock_guard lock(host.mutex_);
        ++host.longErrors_;
        host.pending_.clear();
        break;
    }
    default:
        return;
    }
    std::lock_guard lock(host.mutex_);
    if (!host.closing_) {
        auto& header = *reinterpret_cast<Header*>(param1);
        handle->addBuffer(header);
    }
}

void MidiHost::longData(Header& header) {
    std::lock_guard lock(mutex_);
    if (header.bytesRecorded == 0)
        return;
    bufferSizes_.push_back(header.bytesRecorded);
    if (header.data[0] == 0xF0)
        pending_.clear(); // a new message: whatever was gathered before is a broken one
    pending_.insert(pending_.end(), header.data, header.data + header.bytesRecorded);
    bool complete =
        header.bytesRecorded < header.bufferLength || header.data[header.bytesRecorded - 1] == 0xF7;
    if (complete) {
        messages_.push_back(std::move(pending_));
        pending_.clear();
        arrived_.notify_all();
    }
}

void MidiHost::onOutput(Output*, OutputMessage message, std::uintptr_t instance, std::uintptr_t,
                        std::uintptr_t) {
    if (message != OutputMessage::Done)
        return;
    auto& host = *reinterpret_cast<MidiHost*>(instance);
    std::lock_guard lock(host.mutex_);
    host.done_ = true;
    host.arrived_.notify_all();
}

} // namespace TestSupport
