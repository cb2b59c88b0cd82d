#pragma once

#include "Platform/Midi/DeviceHost.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace TestSupport {

// Collects what a virtual device receives from the host, on the host's thread.
class DeviceInbox {
public:
    Platform::Midi::DeviceHost::Receiver Receiver();
    // Everything received once there are `count` messages, or after five seconds.
    std::vector<std::vector<std::uint8_t>> WaitFor(std::size_t count);

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::vector<std::uint8_t>> m_messages;
};

// A system-exclusive message of `length` bytes, F0 ... F7.
std::vector<std::uint8_t> SysExMessage(std::size_t length);

} // namespace TestSupport
