#pragma once

#include "Platform/Midi/CallbackTracker.h"
#include "Platform/Midi/Header.h"
#include "Platform/Midi/Status.h"

#include <functional>
#include <mutex>

namespace Platform::Midi {

// What an open input and an open output share: the lock, the header rules, vanishing and closing.
class Handle {
public:
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    Status prepare(Header& header);
    Status unprepare(Header& header); // StillQueued while the driver owns the header

    // Driver side: the device is gone; nothing more comes from it and sends to it fail.
    void vanish();

protected:
    using Lock = std::unique_lock<std::mutex>;

    explicit Handle(std::function<void()> detach) : detach_(std::move(detach)) {}
    ~Handle() = default;

    // Marks the handle closed and detaches it from its driver. With `waitForCallbacks`, it then waits until
    // no callback runs on another thread. Returns with `lock` held.
    void shutDown(Lock& lock, bool waitForCallbacks);

    std::mutex mutex_;
    CallbackTracker callbacks_;
    bool closed_ = false;
    bool vanished_ = false;

private:
    std::function<void()> detach_; // the driver stops serving the handle
};

} // namespace Platform::Midi
