#include "Platform/Midi/Input.h"

#include "Platform/Midi/ShortMessage.h"

#include <utility>

namespace Platform::Midi {

Input::Input(InputCallback callback, std::uintptr_t instance, InputHooks hooks)
    : Handle(std::move(hooks.detach)), callback_(callback), instance_(instance),
      startHook_(std::move(hooks.start)) {}

Input::~Input() {
    // A handle dropped without close: the client is gone, so neither its callback nor its buffers are
    // touched any more.
    Lock lock(mutex_);
    if (closed_)
        return;
    queue_.clear();
    shutDown(lock, false);
}

Status Input::addBuffer(Header& header) {
    std::lock_guard lock(mutex_);
    if (closed_)
        return Status::Closed;
    if (!(header.flags & kHeaderPrepared))
        return Status::NotPrepared;
    if (header.flags & kHeaderInQueue)
        return Status::StillQueued;
    header.flags = (header.flags & ~kHeaderDone) | kHeaderInQueue;
    header.bytesRecorded = 0;
    queue_.push_back(&header);
    return Status::Ok;
}

Status Input::start() {
    std::lock_guard lock(mutex_);
    if (closed_)
        return Status::Closed;
    if (vanished_)
        return Status::DeviceGone;
    if (started_)
        return Status::Ok;
    if (startHook_ && !startHook_())
        return Status::StartFailed;
    started_ = true;
    startTime_ = std::chrono::steady_clock::now();
    return Status::Ok;
}

Status Input::stop() {
    Lock lock(mutex_);
    if (closed_)
        return Status::Closed;
    started_ = false;
    if (!queue_.empty() && queue_.front()->bytesRecorded > 0)
        giveBack(lock, InputMessage::LongError);
    inSysEx_ = false;
    shortCount_ = 0;
    return Status::Ok;
}

Status Input::reset() {
    Lock lock(mutex_);
    if (closed_)
        return Status::Closed;
    started_ = false;
    inSysEx_ = false;
    // Only the buffers queued now: a callback that requeues its buffer must not keep the reset going.
    auto returning = std::exchange(queue_, {});
    for (Header* header : returning)
        handBack(lock, header, header->bytesRecorded > 0 ? InputMessage::LongError : InputMessage::LongData);
    shortCount_ = 0;
    return Status::Ok;
}

Status Input::close() {
    Lock lock(mutex_);
    if (closed_)
        return Status::Ok;
    if (!queue_.empty())
        return Status::StillQueued;
    started_ = false;
    shutDown(lock, true);
    lock.unlock();
    callback_(this, InputMessage::Close, instance_, 0, 0);
    return Status::Ok;
}

void Input::opened() {
    callback_(this, InputMessage::Open, instance_, 0, 0);
}

void Input::receive(std::span<const std::uint8_t> bytes) {
    Lock lock(mutex_);
    for (std::uint8_t byte : bytes) {
        if (!started_ || vanished_)
            return;
        parse(lock, byte);
    }
}

void Input::parse(Lock& lock, std::uint8_t byte) {
    if (byte >= 0xF8) { // real-time bytes may come anywhere, even inside a system-exclusive message
        notify(lock, InputMessage::Data, byte, timeStamp());
        return;
    }
    if (byte == 0xF7 && inSysEx_) {
        appendSysEx(lock, byte);
        inSysEx_ = false;
        if (!queue_.empty() && queue_.front()->bytesRecorded > 0)
            giveBack(lock, InputMessage::LongData);
        return;
    }
    if (byte >= 0x80) {
        if (inSysEx_) { // any other status byte breaks the message off
            inSysEx_ = false;
            if (!queue_.empty() && queue_.front()->bytesRecorded > 0)
                giveBack(lock, InputMessage::LongError);
        }
        shortCount_ = 0;
        if (byte == 0xF0) {
            inSysEx_ = true;
            sysExLost_ = false;
            appendSysEx(lock, byte);
            return;
        }
        shortLength_ = shortMessageLength(byte);
        if (shortLength_ == 0) { // an F7 without a message before it
            notify(lock, InputMessage::Error, byte, timeStamp());
            return;
        }
        shortBytes_[shortCount_++] = byte;
    } else if (inSysEx_) {
        appendSysEx(lock, byte);
        return;
    } else if (shortCount_ == 0) { // a data byte without a status byte
        notify(lock, InputMessage::Error, byte, timeStamp());
        return;
    } else {
        shortBytes_[shortCount_++] = byte;
    }
    if (shortCount_ == shortLength_) {
        std::uint32_t packed = packShortMessage({shortBytes_.begin(), shortBytes_.begin() + shortCount_});
        shortCount_ = 0;
        notify(lock, InputMessage::Data, packed, timeStamp());
    }
}

void Input::appendSysEx(Lock& lock, std::uint8_t byte) {
    if (sysExLost_)
        return;
    if (queue_.empty()) {
        sysExLost_ = true;
        return;
    }
    Header& header = *queue_.front();
    header.data[header.bytesRecorded++] = byte;
    if (header.bytesRecorded == header.bufferLength)
        giveBack(lock, InputMessage::LongData);
}

void Input::giveBack(Lock& lock, InputMessage message) {
    Header* header = queue_.front();
    queue_.pop_front();
    handBack(lock, header, message);
}

void Input::handBack(Lock& lock, Header* header, InputMessage message) {
    header->flags = (header->flags & ~kHeaderInQueue) | kHeaderDone;
    notify(lock, message, reinterpret_cast<std::uintptr_t>(header), timeStamp());
}

void Input::notify(Lock& lock, InputMessage message, std::uintptr_t param1, std::uintptr_t param2) {
    callbacks_.run(lock, [&] { callback_(this, message, instance_, param1, param2); });
}

std::uint32_t Input::timeStamp() const {
    auto elapsed = std::chrono::steady_clock::now() - startTime_;
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace Platform::Midi
