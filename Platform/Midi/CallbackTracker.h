#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform::Midi {

// Counts the client callbacks in progress on a handle, so that closing can wait until none runs any more.
// A callback may close its own handle: the wait skips the calling thread's own callback.
// Every method runs with the owner's mutex held through `lock`.
class CallbackTracker {
public:
    // Calls `callback` with the owner's mutex released. A callback that raises still leaves, so that
    // closing does not wait for it for ever.
    template <typename Callback>
    void Run(std::unique_lock<std::mutex>& lock, Callback&& callback) {
        m_threads.push_back(std::this_thread::get_id());
        lock.unlock();
        struct Leaving {
            CallbackTracker& tracker;
            std::unique_lock<std::mutex>& lock;
            ~Leaving() {
                lock.lock();
                tracker.Leave();
            }
        } leaving{*this, lock};
        callback();
    }

    void WaitUntilIdle(std::unique_lock<std::mutex>& lock);

private:
    void Leave();
    bool OthersRunning() const;

    std::vector<std::thread::id> m_threads;
    std::condition_variable m_idle;
};

} // namespace Platform::Midi
