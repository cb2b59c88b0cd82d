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

// An open MIDI input. The driver feeds it the device's bytes on its callback thread (Receive); the input
// cuts them into short messages and fills the client's queued buffers with system-exclusive data.
class Input final : public Handle {
public:
    Input(InputCallback callback, std::uintptr_t instance, InputHooks hooks);

    Status AddBuffer(Header& header);
    Status Start();
    Status Stop();  // gives back a partly filled buffer; empty queued buffers stay queued
    Status Reset(); // stops and gives back every queued buffer

    // Driver side.
    void Receive(std::span<const std::uint8_t> bytes); // on the driver's callback thread

private:
    bool HoldsClientMemory() const override { return !m_queue.empty(); }
    void NotifyLifeCycle(bool opened) override;

    // The methods that may call back return whether the input still receives afterwards: a callback may
    // run while another thread stops or closes the input, and nothing may come after that has returned.
    bool Receiving() const;
    void Parse(Lock& lock, std::uint8_t byte);
    bool AppendSysEx(Lock& lock, std::uint8_t byte);
    bool GiveBack(Lock& lock, InputMessage message); // the buffer being filled
    bool HandBack(Lock& lock, Header* header, InputMessage message);
    bool Notify(Lock& lock, InputMessage message, std::uintptr_t param1, std::uintptr_t param2);
    std::uint32_t TimeStamp() const;

    const InputCallback m_callback;
    const std::uintptr_t m_instance;
    const std::function<bool()> m_startHook;

    std::deque<Header*> m_queue; // the front one is being filled
    bool m_started = false;
    std::chrono::steady_clock::time_point m_startTime;

    bool m_inSysEx = false;
    bool m_sysExLost = false; // bytes of the current message found no buffer: the rest is dropped too
    std::array<std::uint8_t, 3> m_shortBytes{};
    int m_shortCount = 0;
    int m_shortLength = 0;
};

} // namespace Platform::Midi
