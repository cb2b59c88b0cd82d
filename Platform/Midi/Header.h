#pragma once

#include <cstdint>

namespace Platform::Midi {

// The size of the input buffers that clients queue; a driver returns a buffer when it is full or when it
// holds the end of a system-exclusive message.
inline constexpr std::uint32_t kInputBufferSize = 256;

// The longest buffer a header may lend, input or output, as on the system's own MIDI interface.
inline constexpr std::uint32_t kMaxBufferLength = 0x10000;

// Bits of Header::flags. The driver sets Done when it gives a header back and InQueue while it owns one.
enum HeaderFlag : std::uint32_t {
    kHeaderDone = 1,
    kHeaderPrepared = 2,
    kHeaderInQueue = 4,
};

// A buffer that the client lends to the driver: input buffers to fill, or a long message to send.
// The client owns the memory; it must stay valid while kHeaderInQueue is set.
struct Header {
    std::uint8_t* data = nullptr;
    std::uint32_t bufferLength = 0;
    std::uint32_t bytesRecorded = 0;
    std::uintptr_t user = 0;
    std::uint32_t flags = 0;
};

} // namespace Platform::Midi
