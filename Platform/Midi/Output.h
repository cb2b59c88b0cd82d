#pragma once

#include "Platform/Midi/Callbacks.h"
#include "Platform/Midi/Handle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace Platform::Midi {

// What a driver plugs into an open output. `send` takes a copy of the message; for a long message `ticket`
// is not 0 and the driver calls Output::Complete(ticket) once the message has been delivered.
struct OutputHooks {
    std::function<Status(std::vector<std::uint8_t> message, std::uint64_t ticket)> send;
    std::function<void()> detach; // called once, when the output closes
};

// An open MIDI output.
class Output final : public Handle {
public:
    Output(OutputCallback callback, std::uintptr_t instance, OutputHooks hooks);

    // Sends the status byte in the lowest byte and as many data bytes as the status asks for; the status
    // byte must have bit 7 set and the data bytes must not.
    Status ShortMessage(std::uint32_t packed);
    // Sends header.data[0 .. bufferLength); Done follows on the driver's thread once it is delivered.
    Status LongMessage(Header& header);
    Status Reset(); // gives back every long message still in flight (Done), so its memory can go

    // Driver side.
    void Complete(std::uint64_t ticket);

private:
    bool HoldsClientMemory() const override { return !m_inFlight.empty(); }
    void NotifyLifeCycle(bool opened) override;

    void GiveBack(Lock& lock, Header* header);

    const OutputCallback m_callback;
    const std::uintptr_t m_instance;
    const std::function<Status(std::vector<std::uint8_t>, std::uint64_t)> m_send;

    std::map<std::uint64_t, Header*> m_inFlight;
    std::uint64_t m_lastTicket = 0;
};

} // namespace Platform::Midi
