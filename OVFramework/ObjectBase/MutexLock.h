#pragma once

#include "OVFramework/ObjectBase/Mutex.h"

namespace OV {

// Holds a mutex for the guard's scope, also when an exception leaves it. A null mutex stands for an
// object built without a lock, so such a guard does nothing.
class MutexLock {
public:
    explicit MutexLock(Mutex* mutex) : m_mutex(mutex) {
        if (m_mutex)
            m_mutex->Lock();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    ~MutexLock() {
        if (m_mutex)
            m_mutex->Unlock();
    }

private:
    Mutex* m_mutex;
};

} // namespace OV
