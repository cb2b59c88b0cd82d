#pragma once

#include "Platform/Midi/Callbacks.h"
#include "Platform/Midi/Handle.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>

namespace Platform::Midi {

// What a driver plugs into an open input.
struct InputHooks {
    std::function<bool()> start;  // false: the device refuses to start
    std::function<void()> detach; // the driver stops feeding this input (called once, when it closes)
};

// An open MIDI input. The driver feeds it the device's bytes on its callback thread (receive); the input
// cuts them into short messages and fills the client's queued buffers with system-exclusive data.
class Input final : public Handle {
public:
    Input(InputCallback callback, std::uintptr_t instance, InputHooks hooks);
    ~Input(); // closes without callbacks when the client did not

    Status addBuffer(Header& header);
    Status start();
    Status stop();  // gives back a partly filled buffer; empty queued buffers stay queued
    Status reset(); // stops and gives back every queued buffer
    Status close(); // StillQueued while buffers are queued; no callback comes after it returns

    // Driver side.
    void opened();                                     // sends Open to the client
    void receive(std::span<const std::uint8_t> bytes); // on the driver's callback thread

private:
    void parse(Lock& lock, std::uint8_t byte);
    void appendSysEx(Lock& lock, std::uint8_t byte);
    void giveBack(Lock& lock, InputMessage message); // the buffer being filled
    void handBack(Lock& lock, Header* header, InputMessage message);
    void notify(Lock& lock, InputMessage message, std::uintptr_t param1, std::uintptr_t param2);
    std::uint32_t timeStamp() const;

    const InputCallback callback_;
    const std::uintptr_t instance_;
    const std::function<bool()> startHook_;

    std::deque<Header*> queue_; // the front one is being filled
    bool started_ = false;
    std::chrono::steady_clock::time_point startTime_;

    bool inSysEx_ = false;
    bool sysExLost_ = false; // bytes of the current message found no buffer: the rest is dropped too
    std::array<std::uint8_t, 3> shortBytes_{};
    int shortCount_ = 0;
    int shortLength_ = 0;
};

} // namespace Platform::Midi
