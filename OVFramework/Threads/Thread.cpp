#include "OVFramework/Threads/Thread.h"

#include "OVFramework/ObjectBase/DebugReport.h"
#include "OVFramework/Threads/WaitResult.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace OV {

struct Thread::Record {
    std::mutex lock;
    std::condition_variable changed;
    std::thread::id id;
    pid_t systemId = 0; // known once the thread runs
    bool resumed = false;
    bool ended = false;
};

Thread::Thread(Procedure procedure) {
    auto record = std::make_shared<Record>();
    try {
        std::thread thread([record, procedure = std::move(procedure)] { Run(record, procedure); });
        {
            std::lock_guard lock(record->lock);
            record->id = thread.get_id();
        }
        thread.detach();
        m_record = std::move(record);
    } catch (const std::system_error&) {
        // Left without a thread; IsCreated tells.
    }
}

void Thread::Run(const std::shared_ptr<Record>& record, const Procedure& procedure) {
    {
        std::unique_lock lock(record->lock);
        record->systemId = gettid();
        record->changed.notify_all();
        record->changed.wait(lock, [&] { return record->resumed; });
    }
    try {
        procedure();
    } catch (...) {
        // Nobody waits for what a thread raises: said, so that ending the program is not the only trace.
        ReportCaughtException("A thread's procedure ended by an exception");
    }
    std::lock_guard lock(record->lock);
    record->ended = true;
    record->changed.notify_all();
}

bool Thread::Resume() {
    if (!m_record)
        return false;
    std::lock_guard lock(m_record->lock);
    m_record->resumed = true;
    m_record->changed.notify_all();
    return true;
}

bool Thread::HasEnded() const {
    if (!m_record)
        return false;
    std::lock_guard lock(m_record->lock);
    return m_record->ended;
}

bool Thread::SetPriorityBoost(bool) {
    return m_record != nullptr;
}

bool Thread::SetPriority(int32_t priority) {
    if (!m_record)
        return false;
    // Levels are steps from the process's own nice value, so that a program started under `nice` keeps its
    // place and normal is always within reach without a privilege. Priorities below normal stay normal: a
    // thread that lowered itself could never come back up without a privilege, so every later task on it
    // would run lowered.
    static const int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    const int steps = priority >= 15 ? -20 : -5 * std::clamp(priority, 0, 2);
    const int nice = std::clamp(processNice + steps, -20, 19);
    std::unique_lock lock(m_record->lock);
    m_record->changed.wait(lock, [&] { return m_record->systemId != 0; });
    // Held while the call is made: an ended thread's number may already name another thread.
    if (m_record->ended)
        return false;
    return setpriority(PRIO_PROCESS, static_cast<id_t>(m_record->systemId), nice) == 0;
}

bool Thread::Wait(uint32_t milliseconds) {
    if (!m_record)
        return false;
    std::unique_lock lock(m_record->lock);
    if (m_record->id == std::this_thread::get_id())
        return m_record->ended;
    const auto ended = [&] {
        return m_record->ended;
    };
    if (milliseconds == WaitForever) {
        m_record->changed.wait(lock, ended);
        return true;
    }
    return m_record->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ended);
}

} // namespace OV
