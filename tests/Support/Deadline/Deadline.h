#pragma once

#include <chrono>
#include <functional>
#include <future>

namespace TestSupport {

// How long a test waits for something that should come at once. Generous, so that a loaded machine or
// a sanitizer does not fail a test; a wait that runs out means a deadlock or a lost signal.
inline constexpr std::chrono::seconds kPatience{60};

// Waits until `done` answers true, checking every millisecond; false when `patience` ran out first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience);

// Waits for a future; false when `patience` ran out first.
template <class T>
bool WaitFor(const std::future<T>& future, std::chrono::milliseconds patience = kPatience) {
    return future.wait_for(patience) == std::future_status::ready;
}

template <class T>
bool WaitFor(const std::shared_future<T>& future, std::chrono::milliseconds patience = kPatience) {
    return future.wait_for(patience) == std::future_status::ready;
}

} // namespace TestSupport
