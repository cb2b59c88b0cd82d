#pragma once

#include <atomic>
#include <cstddef>

namespace Platform::Midi {

// Fault switches of the simulated driver for the devices of one name; tests flip them at any time.
struct DeviceFaults {
    std::atomic<bool> openFails{false};
    std::atomic<bool> startFails{false};
    std::atomic<bool> nameUnreadable{false};
    std::atomic<bool> doneNeverComes{false};
    // Above 0: the device's messages reach the inputs in pieces of this many bytes, each piece on its
    // own turn of the callback thread, as a driver that splits long input does.
    std::atomic<std::size_t> inputPieceSize{0};
};

} // namespace Platform::Midi
