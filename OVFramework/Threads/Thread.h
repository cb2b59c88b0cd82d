#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace OV {

// One system thread, created suspended: its procedure starts when the thread is resumed; what it raises is
// written as a debug line and ends the thread as a return would. Destroying the object neither waits for
// the thread nor ends it.
class Thread {
public:
    using Procedure = std::function<uint32_t()>;

    // A thread that cannot be created leaves an object whose operations all fail.
    explicit Thread(Procedure procedure);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    virtual ~Thread() = default;

    bool IsCreated() const { return m_record != nullptr; }
    bool Resume();
    bool HasEnded() const;
    // Linux has no dynamic priority boost: switching it either way succeeds when the thread exists.
    bool SetPriorityBoost(bool enable);
    // The system's priority numbers (0 normal, 2 highest, 15 time-critical), mapped to the thread's nice
    // value. Raising a priority needs a privilege, so it may be refused; priorities below normal (-2 lowest,
    // -15 idle) run at normal, since a lowered thread could not be raised again.
    bool SetPriority(int32_t priority);
    // True when the thread ended within the time. A thread does not wait for itself: on its own thread
    // this answers false at once.
    bool Wait(uint32_t milliseconds);

private:
    struct Record;
    static void Run(const std::shared_ptr<Record>& record, const Procedure& procedure);

    std::shared_ptr<Record> m_record; // shared with the running thread
};

} // namespace OV
