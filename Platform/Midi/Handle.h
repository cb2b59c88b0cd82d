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

    Status Prepare(Header& header);
    Status Unprepare(Header& header); // StillQueued while the driver owns the header
    // StillQueued while the driver holds client memory; no callback comes after it returns.
    Status Close();

    // Driver side: sends Open to the client.
    void Opened();

    // Driver side: the device is gone; nothing more comes from it and sends to it fail.
    void Vanish();

protected:
    using Lock = std::unique_lock<std::mutex>;

    // Whether a header lends usable memory: data, and a length from 1 to kMaxBufferLength. Checked again
    // whenever a header is handed over, since the client may have changed it after preparing.
    static bool Usable(const Header& header);

    explicit Handle(std::function<void()> detach) : m_detach(std::move(detach)) {}
    // Closes without callbacks when the client did not: the client is gone, so neither its callback nor
    // its memory is touched any more. Drivers hold handles weakly, so nothing feeds one being destroyed.
    ~Handle();

    // Whether the driver holds headers of the client (queued buffers, messages in flight). Lock held.
    virtual bool HoldsClientMemory() const = 0;
    // Sends the client the Open or the Close message.
    virtual void NotifyLifeCycle(bool opened) = 0;

    // Marks the handle closed and detaches it from its driver. With `waitForCallbacks`, it then waits until
    // no callback runs on another thread. Returns with `lock` held.
    void ShutDown(Lock& lock, bool waitForCallbacks);

    std::mutex m_mutex;
    CallbackTracker m_callbacks;
    bool m_closed = false;
    bool m_vanished = false;

private:
    std::function<void()> m_detach; // the driver stops serving the handle
};

} // namespace Platform::Midi
