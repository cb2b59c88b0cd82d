#include "Platform/Midi/CallbackThread.h"

namespace Platform::Midi {

CallbackThread::CallbackThread() : thread_([this] { run(); }) {}

CallbackThread::~CallbackThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void CallbackThread::post(std::function<void()> job, std::chrono::milliseconds delay) {
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace(Due{std::chrono::steady_clock::now() + delay, ++posted_}, std::move(job));
    }
    changed_.notify_all();
}

void CallbackThread::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            changed_.wait(lock);
            continue;
        }
        auto next = jobs_.begin();
        if (next->first.first > std::chrono::steady_clock::now()) {
            changed_.wait_until(lock, next->first.first);
            continue;
        }
        auto job = std::move(next->second);
        jobs_.erase(next);
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace Platform::Midi
