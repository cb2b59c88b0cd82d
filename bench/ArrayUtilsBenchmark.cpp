// The array sort against the standard sort, and the notification ring's enqueue and dequeue.
#include "OVFramework/Utilities/Storage/Array.h"
#include "OVFramework/Utilities/Storage/ArrayUtils.h"
#include "OVFramework/Utilities/Storage/RCPtrQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// The fixed seed gives both sorts the same input on every run. Values stay within 0 to 999, so
// 10,000 of them hold many duplicates.
std::vector<int> RandomValues(int64_t count) {
    std::mt19937 random(1);
    std::vector<int> values(static_cast<size_t>(count));
    for (int& value : values)
        value = static_cast<int>(random() % 1000);
    return values;
}

void ArraySort(benchmark::State& state) {
    const std::vector<int> values = RandomValues(state.range(0));
    OV::Array<int> array;
    const uint32_t count = static_cast<uint32_t>(values.size());
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled each round with the clock stopped, since the sort leaves the array in order and
        // the next round would otherwise time sorted input.
        array.SetCount(count);
        std::copy(values.begin(), values.end(), array.GetData());
        state.ResumeTiming();
        OV::ArrayUtils::Sort(array, 0, count, std::less<int>());
        benchmark::DoNotOptimize(array.GetData());
    }
    // Counts elements, not sorts, so the rates for 100 and 10,000 can be compared.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ArraySort)->Arg(100)->Arg(10000);

void StandardSort(benchmark::State& state) {
    const std::vector<int> values = RandomValues(state.range(0));
    std::vector<int> sorted;
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the unsorted order; after the first round the vector's storage is reused.
        sorted = values;
        state.ResumeTiming();
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StandardSort)->Arg(100)->Arg(10000);

class LItem : public OV::LRefCountedObject {};

// A burst of items posted and drained through a locked ring, as the notification queues use it;
// bursts above 255 items grow the ring.
void RingBurst(benchmark::State& state) {
    OV::Mutex lock;
    // One item is shared by every post, so no item allocation is timed.
    const OV::RCPtr<LItem> item(new LItem);
    for (auto _ : state) {
        // Made anew inside the timed loop, so a burst of 1000 pays for growing the ring in every
        // round.
        OV::RCPtrQueue<LItem, 256> queue(&lock, 256);
        for (int64_t posted = 0; posted < state.range(0); ++posted)
            queue.Enqueue(item);
        // Draining starts only after the whole burst is posted, so the ring has to hold all of it
        // at once.
        while (queue.GetCount() > 0)
            benchmark::DoNotOptimize(queue.Dequeue());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RingBurst)->Arg(64)->Arg(1000);

} // namespace
