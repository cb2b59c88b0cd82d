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
    // Calls `callback` with the owner's mutex released.
    template <typename Callback>
    void run(std::unique_lock<std::mutex>& lock, Callback&& callback) {
        threads_.push_back(std::this_thread::get_id());
        lock.unlock();
        callback();
        lock.lock();
        leave();
    }

    void waitUntilIdle(std::unique_lock<std::mutex>& lock);

private:
    void leave();
    bool othersRunning() const;

    std::vector<std::thread::id> threads_;
    std::condition_variable idle_;
};

} // namespace Platform::Midi
