/*
 * Keeps one thread id per running callback and waits until no id but the caller's own is left.
 */
#include "Platform/Midi/CallbackTracker.h"

#include <algorithm>

namespace Platform::Midi {

void CallbackTracker::Leave() {
    auto own = std::find(m_threads.begin(), m_threads.end(), std::this_thread::get_id());
    // Removes a single entry: an outer callback on the same thread keeps its own.
    if (own != m_threads.end())
        m_threads.erase(own);
    m_idle.notify_all();
}

bool CallbackTracker::OthersRunning() const {
    auto self = std::this_thread::get_id();
    return std::any_of(m_threads.begin(), m_threads.end(), [self](auto id) { return id != self; });
}

void CallbackTracker::WaitUntilIdle(std::unique_lock<std::mutex>& lock) {
    m_idle.wait(lock, [this] { return !OthersRunning(); });
}

} // namespace Platform::Midi
