#include "OVFramework/Threads/ThreadPool.h"

#include "OVFramework/ObjectBase/MutexLock.h"

#include <algorithm>

namespace OV {

RCPtr<LThreadPool::LWorkerParams> LThreadPool::LWorkerParams::Create(const RCPtr<LThreadWorker>& task,
                                                                     const RCPtr<LRefCountedObject>& params,
                                                                     int32_t priority) {
    return RCPtr<LWorkerParams>(new LWorkerParams(task, params, priority));
}

RCPtr<LThreadPool> LThreadPool::Create(int32_t workerCount, int32_t dispatcherPriority) {
    return RCPtr<LThreadPool>(new LThreadPool(workerCount, dispatcherPriority));
}

LThreadPool::LThreadPool(int32_t workerCount, int32_t dispatcherPriority)
    : m_workerCount(workerCount), m_doneEvents(static_cast<uint32_t>(std::max(workerCount, 0))),
      m_workers(std::make_unique<RetriggerableThreader[]>(m_doneEvents.GetCount())),
      m_dispatcherDone(LEvent::Create(true)), m_dispatcherPriority(dispatcherPriority) {
    m_dispatcherDone->Set();
    m_dispatcher.SetName(u"LThreadPool::mQueueThreader");
    // A pool missing any of its threads could queue jobs that never run: it starts stopped and drops them.
    bool complete = m_dispatcher.IsCreated();
    for (uint32_t i = 0; i < m_doneEvents.GetCount(); ++i)
        complete = complete && m_workers[i].IsCreated();
    if (!complete)
        m_workerCount.store(0);
}

LThreadPool::~LThreadPool() {
    Stop();
}

OVRESULT LThreadPool::TriggerWorker(uint32_t index, const RCPtr<LThreadWorker>& task,
                                    const RCPtr<LRefCountedObject>& params, int32_t priority) {
    // Named after its task, so that a worker tells what it runs. The name is only a label: a task that
    // cannot tell its name still runs, and the dispatcher's run goes on.
    WString name;
    try {
        name = OV::ToString(task);
    } catch (...) {
    }
    m_workers[index].SetName(name);
    return m_workers[index].Trigger(task, params, m_doneEvents.GetEvent(index), priority);
}

int32_t LThreadPool::TryIdleWorker(const RCPtr<LThreadWorker>& task, const RCPtr<LRefCountedObject>& params,
                                   int32_t priority) {
    for (int32_t i = 0; i < m_workerCount.load(); ++i) {
        MutexLock lock(&m_lock);
        if (!m_queue.empty() && m_doneEvents.GetCount() == 1)
            return -1;
        if (m_workers[i].IsBusy())
            continue;
        if (Succeeded(TriggerWorker(static_cast<uint32_t>(i), task, params, priority)))
            return i;
    }
    return -1;
}

void LThreadPool::QueueWork(const RCPtr<LThreadWorker>& task, const RCPtr<LRefCountedObject>& params,
                            int32_t priority) {
    if (TryIdleWorker(task, params, priority) >= 0 || m_workerCount.load() <= 0)
        return;
    RCPtr<LWorkerParams> job = LWorkerParams::Create(task, params, priority);
    MutexLock lock(&m_lock);
    // Stop may have emptied the queue since the test above; a job queued now would wait for a
    // dispatcher run that never ends.
    if (m_workerCount.load() <= 0)
        return;
    const bool wasEmpty = m_queue.empty();
    const auto place =
        std::find_if(m_queue.begin(), m_queue.end(),
                     [priority](const RCPtr<LWorkerParams>& queued) { return queued->priority >= priority; });
    m_queue.insert(place, std::move(job));
    if (wasEmpty)
        StartDispatcher();
}

void LThreadPool::StartDispatcher() {
    // The previous run signals its end without the lock, so this wait under the lock is short.
    m_dispatcherDone->Wait(WaitForever);
    if (Failed(m_dispatcher.Trigger(RCPtr<LThreadWorker>(this), RCPtr<LRefCountedObject>(this),
                                    m_dispatcherDone, m_dispatcherPriority))) {
        // No run would ever hand the job out: drop it, and leave the pool ready for the next one.
        m_queue.clear();
        m_dispatcherDone->Set();
    }
}

OVRESULT LThreadPool::DoWork(RCPtr<LRefCountedObject>&) {
    for (;;) {
        const int32_t finished = m_doneEvents.WaitAny(WaitForever);
        MutexLock lock(&m_lock);
        if (finished < 0) {
            // A failed wait names no worker. Jobs left queued would never start a run again.
            m_queue.clear();
            return E_FAIL;
        }
        if (m_queue.empty())
            return S_OK;
        const auto index = static_cast<uint32_t>(finished);
        if (!m_workers[index].IsBusy()) {
            const RCPtr<LWorkerParams> job = std::move(m_queue.back());
            m_queue.pop_back();
            TriggerWorker(index, job->task, job->params, job->priority);
        }
        if (m_queue.empty())
            return S_OK;
    }
}

void LThreadPool::Stop() {
    m_workerCount.exchange(0);
    {
        MutexLock lock(&m_lock);
        m_queue.clear();
    }
    m_dispatcher.Stop();
    for (uint32_t i = m_doneEvents.GetCount(); i-- > 0;)
        m_workers[i].Stop();
}

} // namespace OV
