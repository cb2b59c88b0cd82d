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

    void Post(std::function<void()> job, std::chrono::milliseconds delay = {});

private:
    using Due = std::pair<std::chrono::steady_clock::time_point, std::uint64_t>;

    void Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Due, std::function<void()>> m_jobs;
    std::uint64_t m_posted = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Platform::Midi
