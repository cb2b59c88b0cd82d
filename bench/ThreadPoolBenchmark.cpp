// The thread pool's cost per job: queueing jobs back to back, and one job's round trip.
#include "OVFramework/Threads/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

class CountingTask : public OV::LThreadWorker {
public:
    OV::OVRESULT DoWork(OV::RCPtr<OV::LRefCountedObject>&) override {
        ran.fetch_add(1, std::memory_order_relaxed);
        return OV::S_OK;
    }
    std::atomic<int64_t> ran{0};
};

class SignallingTask : public OV::LThreadWorker {
public:
    OV::OVRESULT DoWork(OV::RCPtr<OV::LRefCountedObject>&) override {
        done.Set();
        return OV::S_OK;
    }
    OV::Event done{true};
};

// Jobs queued as fast as one thread can, run by the pool's one worker (the MIDI service's shape).
void QueueJobs(benchmark::State& state) {
    const int32_t workers = static_cast<int32_t>(state.range(0));
    OV::RCPtr<OV::LThreadPool> pool = OV::LThreadPool::Create(workers, 2);
    OV::RCPtr<CountingTask> task(new CountingTask);
    int64_t queued = 0;
    for (auto _ : state) {
        pool->QueueWork(task, nullptr, 0);
        ++queued;
    }
    while (task->ran.load() < queued) // the last jobs finish outside the timing
        ;
    pool->Stop();
    state.SetItemsProcessed(queued);
}
BENCHMARK(QueueJobs)->Arg(1)->Arg(2)->UseRealTime();

// One job at a time: queue it on an idle worker and wait until it has run.
void JobRoundTrip(benchmark::State& state) {
    OV::RCPtr<OV::LThreadPool> pool = OV::LThreadPool::Create(1, 2);
    OV::RCPtr<SignallingTask> task(new SignallingTask);
    for (auto _ : state) {
        pool->QueueWork(task, nullptr, 0);
        task->done.Wait(OV::WaitForever);
    }
    pool->Stop();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(JobRoundTrip)->UseRealTime();

} // namespace
