/*
 * Passes messages from the thread that delivers them to the test that waits: the receiver appends
 * under the mutex and notifies, and the waiter gets a copy of the whole list.
 */
#include "tests/Support/DeviceInbox.h"

namespace TestSupport {

Platform::Midi::DeviceHost::Receiver DeviceInbox::Receiver() {
    // The receiver holds this inbox's address, so the inbox must outlive it.
    return [this](std::vector<std::uint8_t> message) {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(std::move(message));
        m_arrived.notify_all();
    };
}

std::vector<std::vector<std::uint8_t>> DeviceInbox::WaitFor(std::size_t count) {
    std::unique_lock lock(m_mutex);
    m_arrived.wait_for(lock, std::chrono::seconds(5), [&] { return m_messages.size() >= count; });
    return m_messages;
}

std::vector<std::uint8_t> SysExMessage(std::size_t length) {
    std::vector<std::uint8_t> message(length, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}

} // namespace TestSupport
