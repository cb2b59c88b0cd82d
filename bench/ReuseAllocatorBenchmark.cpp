// The block pools against the heap's new and delete, for objects of the same size.
#include "OVFramework/Utilities/Storage/ReuseAllocator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

struct Plain {
    int64_t fields[4];
};
struct Unlocked : OV::ReuseAllocated<Unlocked, 4, false> {
    int64_t fields[4];
};
struct Locked : OV::ReuseAllocated<Locked, 1, true> {
    int64_t fields[4];
};

// One object made and deleted at a time.
template <class T>
void NewDelete(benchmark::State& state) {
    for (auto _ : state) {
        T* object = new T;
        benchmark::DoNotOptimize(object);
        delete object;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NewDelete<Plain>)->Name("NewDelete/heap");
BENCHMARK(NewDelete<Unlocked>)->Name("NewDelete/pool");
BENCHMARK(NewDelete<Locked>)->Name("NewDelete/lockedPool");

// A burst of 64 objects alive at once, then all deleted.
template <class T>
void Burst(benchmark::State& state) {
    std::array<T*, 64> objects{};
    for (auto _ : state) {
        for (T*& object : objects)
            object = new T;
        benchmark::DoNotOptimize(objects.data());
        for (T* object : objects)
            delete object;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}
BENCHMARK(Burst<Plain>)->Name("Burst64/heap");
BENCHMARK(Burst<Unlocked>)->Name("Burst64/pool");
BENCHMARK(Burst<Locked>)->Name("Burst64/lockedPool");

} // namespace
