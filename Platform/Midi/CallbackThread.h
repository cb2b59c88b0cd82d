#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace Platform::Midi {

// One thread that runs posted jobs in the order of their due times, jobs due at the same time in the
// order they were posted. Jobs still waiting when it is destroyed are dropped.
class CallbackThread {
public:
    CallbackThread();
    ~CallbackThread();
    CallbackThread(const CallbackThread&) = delete;
    CallbackThread& operator=(const CallbackThread&) = delete;

    void post(std::function<void()> job, std::chrono::milliseconds delay = {});
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    using Due = std::pair<std::chrono::steady_clock::time_point, std::uint64_t>;

    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Due, std::function<void()>> jobs_;
    std::uint64_t posted_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace Platform::Midi
