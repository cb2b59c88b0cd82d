#include "OVFramework/Threads/RetriggerableThreader.h"

#include <atomic>
#include <mutex>

namespace OV {

struct RetriggerableThreader::State {
    Event wake{true};
    // Guards the hand-over of a task, so that a stop request waking the thread cannot meet a trigger
    // half-way.
    std::mutex lock;
    RCPtr<LEvent> done;
    RCPtr<LThreadWorker> task;
    RCPtr<LRefCountedObject> params;
    std::atomic<bool> busy{false};
    std::atomic<bool> stop{false};
};

RetriggerableThreader::RetriggerableThreader(const WString& name)
    : m_state(std::make_shared<State>()), m_thread([state = m_state] { return RunLoop(*state); }),
      m_name(name) {
    m_thread.SetPriorityBoost(false);
    m_thread.Resume();
}

RetriggerableThreader::~RetriggerableThreader() {
    Stop();
}

uint32_t RetriggerableThreader::RunLoop(State& state) {
    while (!state.stop.load()) {
        state.wake.Wait(WaitForever);
        RCPtr<LThreadWorker> task;
        RCPtr<LRefCountedObject> params;
        {
            std::lock_guard lock(state.lock);
            task = std::move(state.task);
            params = std::move(state.params);
        }
        if (!state.stop.load() && task) {
            try {
                task->DoWork(params);
            } catch (...) {
                // A task that raises has failed like one that returns a failure; the thread goes on.
            }
        }
        params = nullptr;
        task = nullptr;
        RCPtr<LEvent> done;
        {
            std::lock_guard lock(state.lock);
            done = std::move(state.done);
            // Idle before the done event wakes anybody, so that the waker can trigger again at once.
            state.busy.store(false);
        }
        if (done)
            done->Set();
    }
    return 0;
}

OVRESULT RetriggerableThreader::Trigger(const RCPtr<LThreadWorker>& task,
                                        const RCPtr<LRefCountedObject>& params,
                                        const RCPtr<LEvent>& doneEvent, int32_t priority) {
    // Once the thread has seen the stop request under this lock, no trigger gets through.
    std::lock_guard lock(m_state->lock);
    if (m_state->stop.load() || !m_thread.IsCreated() || IsBusy())
        return E_FAIL;
    m_thread.SetPriority(priority);
    m_state->task = task;
    m_state->params = params;
    m_state->done = doneEvent;
    if (doneEvent)
        doneEvent->Reset();
    m_state->busy.store(true);
    return m_state->wake.Set() ? S_OK : E_FAIL;
}

bool RetriggerableThreader::IsBusy() {
    if (m_state->busy.load() && m_thread.HasEnded())
        m_state->busy.store(false);
    return m_state->busy.load();
}

void RetriggerableThreader::Stop() {
    m_state->stop.store(true);
    m_state->wake.Set();
    m_thread.Wait(ThreadStopWaitMilliseconds);
}

} // namespace OV
