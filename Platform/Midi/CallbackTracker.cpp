#include "Platform/Midi/CallbackTracker.h"

#include <algorithm>

namespace Platform::Midi {

void CallbackTracker::leave() {
    auto own = std::find(threads_.begin(), threads_.end(), std::this_thread::get_id());
    if (own != threads_.end())
        threads_.erase(own);
    idle_.notify_all();
}

bool CallbackTracker::othersRunning() const {
    auto self = std::this_thread::get_id();
    return std::any_of(threads_.begin(), threads_.end(), [self](auto id) { return id != self; });
}

void CallbackTracker::waitUntilIdle(std::unique_lock<std::mutex>& lock) {
    idle_.wait(lock, [this] { return !othersRunning(); });
}

} // namespace Platform::Midi
