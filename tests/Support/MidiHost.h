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
    Platform::Midi::Status open(const std::string& name);
    Platform::Midi::Status close(); // the first failure of closing, if any

    // A long message for F0 ..., otherwise a short one; a long one waits up to `doneTimeout` for Done.
    Platform::Midi::Status send(std::span<const std::uint8_t> message,
                                std::chrono::milliseconds doneTimeout = std::chrono::seconds(5));
    std::optional<Bytes> nextMessage(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    std::vector<std::uint32_t> bufferSizes() const; // of every buffer returned with data, in order
    std::vector<std::uint32_t> timeStamps() const;  // of every short message, in order
    int longErrors() const;

    Platform::Midi::Input* input() const { return input_.get(); }
    Platform::Midi::Output* output() const { return output_.get(); }

private:
    static void onInput(Platform::Midi::Input*, Platform::Midi::InputMessage message, std::uintptr_t instance,
                        std::uintptr_t param1, std::uintptr_t param2);
    static void onOutput(Platform::Midi::Output*, Platform::Midi::OutputMessage message,
                         std::uintptr_t instance, std::uintptr_t param1, std::uintptr_t param2);
    void longData(Platform::Midi::Header& header);

    Platform::Midi::Driver& driver_;
    std::shared_ptr<Platform::Midi::Input> input_;
    std::shared_ptr<Platform::Midi::Output> output_;
    std::array<std::array<std::uint8_t, 256>, 3> memory_{};
    std::array<Platform::Midi::Header, 3> headers_{};

    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Bytes> messages_;
    Bytes pending_;
    std::vector<std::uint32_t> bufferSizes_;
    std::vector<std::uint32_t> timeStamps_;
    int longErrors_ = 0;
    bool done_ = false;
    bool closing_ = false;
};

// The index of the first device whose name contains `name` (inputs or outputs), if any.
std::optional<unsigned> findDevice(Platform::Midi::Driver& driver, const std::string& name, bool input);

} // namespace TestSupport
