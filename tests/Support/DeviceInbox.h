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
    Platform::Midi::DeviceHost::Receiver receiver();
    // Everything received once there are `count` messages, or after five seconds.
    std::vector<std::vector<std::uint8_t>> waitFor(std::size_t count);

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::vector<std::uint8_t>> messages_;
};

// A system-exclusive message of `length` bytes, F0 ... F7.
std::vector<std::uint8_t> sysExMessage(std::size_t length);

} // namespace TestSupport
