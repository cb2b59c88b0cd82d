#include "tests/Support/DeviceInbox.h"

namespace TestSupport {

Platform::Midi::DeviceHost::Receiver DeviceInbox::receiver() {
    return [this](std::vector<std::uint8_t> message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
        arrived_.notify_all();
    };
}

std::vector<std::vector<std::uint8_t>> DeviceInbox::waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::seconds(5), [&] { return messages_.size() >= count; });
    return messages_;
}

std::vector<std::uint8_t> sysExMessage(std::size_t length) {
    std::vector<std::uint8_t> message(length, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}

} // namespace TestSupport
