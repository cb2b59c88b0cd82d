#pragma once

#include <mutex>

namespace OV {

// A re-entrant lock: the holder may lock it again and unlocks it as often as it locked it.
// Waiting for it has no time limit. Take it through OV::MutexLock.
class Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    virtual ~Mutex() = default;

    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }

private:
    std::recursive_mutex m_lock;
};

} // namespace OV
