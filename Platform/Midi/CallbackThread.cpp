/*
 * Keeps jobs in a map sorted by due time and post number, and lets one thread take them from the
 * front. Post and the destructor change the shared state under the mutex and then wake that
 * thread.
 */
#include "Platform/Midi/CallbackThread.h"

#include "Platform/Midi/DriverThreadGuard.h"

namespace Platform::Midi {

CallbackThread::CallbackThread() : m_thread([this] { Run(); }) {}

CallbackThread::~CallbackThread() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void CallbackThread::Post(std::function<void()> job, std::chrono::milliseconds delay) {
    {
        std::lock_guard lock(m_mutex);
        // The counter keeps keys unique, so jobs due at the same instant both stay: (t, 4) runs
        // before (t, 5).
        m_jobs.emplace(Due{std::chrono::steady_clock::now() + delay, ++m_posted}, std::move(job));
    }
    m_changed.notify_all();
}

void CallbackThread::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_jobs.empty()) {
            m_changed.wait(lock);
            continue;
        }
        auto next = m_jobs.begin();
        if (next->first.first > std::chrono::steady_clock::now()) {
            m_changed.wait_until(lock, next->first.first);
            continue;
        }
        // Taken out of the map before the mutex is released, so the job may itself call Post.
        auto job = std::move(next->second);
        m_jobs.erase(next);
        lock.unlock();
        RunGuarded(job);
        lock.lock();
    }
}

} // namespace Platform::Midi
