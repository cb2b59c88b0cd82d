// Lookups in a full purgeable cache of 256 entries, keyed by the addresses of the drawing sources.
#include "OVFramework/Utilities/Storage/KeyFunctions.h"
#include "OVFramework/Utilities/Storage/PurgableObjectCache.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A drawing source of a given size, such as a polyline; its address is its key.
struct Source {
    uintptr_t GetHandle() const { return reinterpret_cast<uintptr_t>(this); }
    static uintptr_t GetKey(const Source& source) { return source.GetHandle(); }
    char bytes[48];
};

class LDisplayList : public OV::LRefCountedObject {};

using Cache = OV::PurgableObjectCache<LDisplayList, Source, uintptr_t, &Source::GetKey, 8,
                                      &OV::GetBits<8, 4, uintptr_t>>;

constexpr int kCapacity = 256;

// Fills the cache with the first kCapacity sources.
void Fill(Cache& cache, const std::vector<Source>& sources) {
    for (int index = 0; index < kCapacity; ++index)
        cache.Lookup(sources[index], false) = OV::ConstRCPtr<LDisplayList>(new LDisplayList);
}

// Every lookup finds its source: one hashed search, no allocation.
void LookupCached(benchmark::State& state) {
    std::vector<Source> sources(kCapacity);
    Cache cache(kCapacity);
    Fill(cache, sources);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&cache.Lookup(sources[next], false));
        next = (next + 1) % kCapacity;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LookupCached);

// Every lookup brings a source the cache does not hold, so it scans the entries for the least
// recently used one and replaces it; the time includes storing a new object, as a renderer does.
void LookupNew(benchmark::State& state) {
    std::vector<Source> sources(kCapacity * 2);
    Cache cache(kCapacity);
    Fill(cache, sources);
    size_t next = kCapacity;
    for (auto _ : state) {
        cache.Lookup(sources[next], false) = OV::ConstRCPtr<LDisplayList>(new LDisplayList);
        next = (next + 1) % sources.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LookupNew);

} // namespace
