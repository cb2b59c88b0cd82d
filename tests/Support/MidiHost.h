#pragma once

#include "Platform/Midi/Driver.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TestSupport {

using Bytes = std::vector<std::uint8_t>;

// The host side of a MIDI conversation for tests, written against the device API as the MIDI ports of the
// updater use it: three 256-byte input buffers requeued after each use, system-exclusive messages
// gathered from buffers by the completion rule, long sends waited for until their done message.
class MidiHost {
public:
    explicit MidiHost(Platform::Midi::Driver& driver);
    ~MidiHost();

    // Opens the first input and the first output whose names contain `name`.
    Platform::Midi::Status Open(const std::string& name);
    Platform::Midi::Status Close(); // the first failure of closing, if any

    // A long message for F0 ..., otherwise a short one; a long one waits up to `doneTimeout` for Done.
    Platform::Midi::Status Send(std::span<const std::uint8_t> message,
                                std::chrono::milliseconds doneTimeout = std::chrono::seconds(5));
    std::optional<Bytes> NextMessage(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // From now on a Done waits until `count` messages have arrived in all (or five seconds), as a host whose
    // output and input share one thread would; DoneHeldInVain() tells whether one of them waited in vain.
    void HoldDoneUntilReceived(std::size_t count);
    bool DoneHeldInVain() const;

    std::vector<std::uint32_t> BufferSizes() const; // of every buffer returned with data, in order
    std::vector<std::uint32_t> TimeStamps() const;  // of every short message, in order
    int LongErrors() const;

    Platform::Midi::Input* GetInput() const { return m_input.get(); }
    Platform::Midi::Output* GetOutput() const { return m_output.get(); }

private:
    static void OnInput(Platform::Midi::Input*, Platform::Midi::InputMessage message, std::uintptr_t instance,
                        std::uintptr_t param1, std::uintptr_t param2);
    static void OnOutput(Platform::Midi::Output*, Platform::Midi::OutputMessage message,
                         std::uintptr_t instance, std::uintptr_t param1, std::uintptr_t param2);
    void LongData(Platform::Midi::Header& header);

    Platform::Midi::Driver& m_driver;
    std::shared_ptr<Platform::Midi::Input> m_input;
    std::shared_ptr<Platform::Midi::Output> m_output;
    std::array<std::array<std::uint8_t, 256>, 3> m_memory{};
    std::array<Platform::Midi::Header, 3> m_headers{};

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<Bytes> m_messages;
    std::size_t m_receivedCount = 0;
    std::optional<std::size_t> m_holdDoneUntil;
    bool m_doneHeldInVain = false;
    Bytes m_pending;
    std::vector<std::uint32_t> m_bufferSizes;
    std::vector<std::uint32_t> m_timeStamps;
    int m_longErrors = 0;
    bool m_done = false;
    bool m_closing = false;
};

// The index of the first device whose name contains `name` (inputs or outputs), if any.
std::optional<unsigned> FindDevice(Platform::Midi::Driver& driver, const std::string& name, bool input);

} // namespace TestSupport
