#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Threads/LEvent.h"
#include "OVFramework/Threads/Thread.h"
#include "OVFramework/Threads/ThreadWorker.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>
#include <memory>

namespace OV {

// How long stopping a thread waits for it before going on without it.
inline constexpr uint32_t ThreadStopWaitMilliseconds = 60000;

// One long-lived thread that sleeps until it is triggered, runs one task, signals the caller's done
// event and sleeps again. One thread at a time may trigger it. Its text is its name.
class RetriggerableThreader : public IStringable {
public:
    RetriggerableThreader() : RetriggerableThreader(WString()) {}
    explicit RetriggerableThreader(const WString& name);
    RetriggerableThreader(const RetriggerableThreader&) = delete;
    RetriggerableThreader& operator=(const RetriggerableThreader&) = delete;
    // Stops the thread after its current task, waiting for it at most ThreadStopWaitMilliseconds.
    virtual ~RetriggerableThreader();

    // Runs task with params on the thread and then signals doneEvent (which may be null). E_FAIL,
    // changing nothing, while stopping, while the previous task runs, or when the thread could not be
    // made. A priority the system refuses is not an error.
    OVRESULT Trigger(const RCPtr<LThreadWorker>& task, const RCPtr<LRefCountedObject>& params,
                     const RCPtr<LEvent>& doneEvent, int32_t priority);
    // False when the thread could not be made: every trigger then fails.
    bool IsCreated() const { return m_thread.IsCreated(); }
    // True from a successful trigger until the task has finished (or the thread has ended).
    bool IsBusy();
    // Lets the current task finish, ends the thread and waits for it at most ThreadStopWaitMilliseconds.
    // No task runs after this.
    void Stop();
    void SetName(const WString& name) { m_name = name; }
    WString ToString() const override { return m_name; }

private:
    // What the thread uses. The thread holds it too, so it outlives a threader that stopped waiting for
    // its thread or that is destroyed by its own task.
    struct State;
    static uint32_t RunLoop(State& state);

    std::shared_ptr<State> m_state;
    Thread m_thread;
    WString m_name;
};

} // namespace OV
