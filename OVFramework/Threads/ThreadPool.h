#pragma once

#include "OVFramework/ObjectBase/Mutex.h"
#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Threads/EventPool.h"
#include "OVFramework/Threads/LEvent.h"
#include "OVFramework/Threads/RetriggerableThreader.h"
#include "OVFramework/Threads/ThreadWorker.h"
#include "OVFramework/Utilities/Storage/ReuseAllocator.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace OV {

// Runs jobs on a fixed set of worker threads. A job goes straight to an idle worker when there is one;
// otherwise it waits in a queue, highest priority first and first in, first out within one priority,
// and a dispatcher thread hands queued jobs to the workers as they finish. With one worker a new job
// never overtakes waiting ones. The pool is itself the dispatcher's task.
class LThreadPool : public LThreadWorker {
public:
    // One queued job; its memory comes from a class-wide block pool shared by every thread.
    class LWorkerParams : public LRefCountedObject, public ReuseAllocated<LWorkerParams, 1, true> {
    public:
        static RCPtr<LWorkerParams> Create(const RCPtr<LThreadWorker>& task,
                                           const RCPtr<LRefCountedObject>& params, int32_t priority);

        RCPtr<LThreadWorker> task;
        RCPtr<LRefCountedObject> params; // may be null
        int32_t priority;                // larger runs first

    private:
        LWorkerParams(const RCPtr<LThreadWorker>& task, const RCPtr<LRefCountedObject>& params,
                      int32_t priority)
            : task(task), params(params), priority(priority) {}
    };

    static RCPtr<LThreadPool> Create(int32_t workerCount, int32_t dispatcherPriority);
    // Stops the pool. Stop it before releasing it when a job or the dispatcher may hold the last
    // reference; destroyed on one of its own threads, it does not wait for that thread.
    ~LThreadPool() override;

    // Runs task with params on a worker; a job handed to a stopped pool is dropped.
    void QueueWork(const RCPtr<LThreadWorker>& task, const RCPtr<LRefCountedObject>& params,
                   int32_t priority);
    // Drops the waiting jobs, lets running ones finish and ends every thread of the pool (waiting at most
    // ThreadStopWaitMilliseconds for each). The pool takes no job afterwards.
    void Stop();
    // The dispatcher's run: hands queued jobs to workers as they finish until the queue is empty.
    OVRESULT DoWork(RCPtr<LRefCountedObject>& params) override;

private:
    LThreadPool(int32_t workerCount, int32_t dispatcherPriority);

    // The index of the worker that took the job, or -1.
    int32_t TryIdleWorker(const RCPtr<LThreadWorker>& task, const RCPtr<LRefCountedObject>& params,
                          int32_t priority);
    OVRESULT TriggerWorker(uint32_t index, const RCPtr<LThreadWorker>& task,
                           const RCPtr<LRefCountedObject>& params, int32_t priority);
    // Starts a dispatcher run once the previous one has returned. Called under the lock.
    void StartDispatcher();

    RetriggerableThreader m_dispatcher;
    std::vector<RCPtr<LWorkerParams>> m_queue; // ascending priority; the last job runs next
    Mutex m_lock;                              // guards the queue and every hand-over of a job to a worker
    std::atomic<int32_t> m_workerCount;
    EventPool m_doneEvents; // event i is signalled when worker i has finished a job
    std::unique_ptr<RetriggerableThreader[]> m_workers;
    RCPtr<LEvent> m_dispatcherDone; // signalled when no dispatcher run is in progress
    int32_t m_dispatcherPriority;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LThreadPool);
OV_CLASS_TYPE_NAME(OV::LThreadPool::LWorkerParams);
