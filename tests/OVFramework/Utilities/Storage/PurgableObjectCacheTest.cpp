#include "OVFramework/Utilities/Storage/PurgableObjectCache.h"
#include "OVFramework/Utilities/Storage/KeyFunctions.h"
#include "tests/OVFramework/Utilities/Storage/Probe.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV {
namespace {

// Sources are addresses; the cache builds a probe numbered by the source.
using Cache =
    PurgableObjectCache<LProbe, uintptr_t, uintptr_t, &GetSelf<uintptr_t>, 8, &GetBits<8, 4, uintptr_t>>;

constexpr uintptr_t A = 0x1000, B = 0x1010, C = 0x1020, D = 0x1030, E = 0x1040;

// Opens the cache's state to the tests.
class TestCache : public Cache {
public:
    using Cache::Cache;
    Entry& EntryAt(int index) { return m_entries[index]; }
    int32_t TakenCount() const { return m_index.GetCount(); }
    void SetClock(uint32_t clock) { m_clock = clock; }
};

class PurgableObjectCacheTest : public testing::Test {
protected:
    // Looks the source up and, like a renderer, builds its object when the slot is empty; answers
    // whether the object was there.
    bool Draw(TestCache& cache, uintptr_t source, bool reset = false) {
        ConstRCPtr<LProbe>& slot = cache.Lookup(source, reset);
        const bool cached = static_cast<bool>(slot);
        if (!cached)
            slot = ConstRCPtr<LProbe>(new LProbe(static_cast<int>(source), &deletions));
        return cached;
    }

    std::vector<int> deletions;
};

TEST_F(PurgableObjectCacheTest, ANewSourceOnAFullCacheReplacesTheLeastRecentlyUsed) {
    struct Case {
        std::vector<uintptr_t> before;
        uintptr_t evicted;
        uintptr_t kept;
    };
    for (const Case& c : {Case{{A, B}, A, B}, Case{{A, B, A}, B, A}, Case{{A, B, B, A, B}, A, B}}) {
        TestCache cache(2);
        deletions.clear();
        for (uintptr_t source : c.before)
            Draw(cache, source);
        EXPECT_FALSE(Draw(cache, C));
        EXPECT_EQ(deletions, std::vector<int>{static_cast<int>(c.evicted)});
        EXPECT_EQ(cache.PurgeEntry(c.evicted), 1);
        EXPECT_TRUE(Draw(cache, c.kept));
        EXPECT_TRUE(Draw(cache, C));
    }
}

TEST_F(PurgableObjectCacheTest, AnEmptyEntryIsTakenBeforeTheLeastRecentlyUsed) {
    TestCache cache(2);
    cache.Lookup(A, false); // the caller stores nothing
    Draw(cache, B);
    cache.Lookup(A, false); // A is now the most recent, yet empty
    EXPECT_FALSE(Draw(cache, C));
    EXPECT_EQ(cache.EntryAt(0).key, C);
    EXPECT_TRUE(Draw(cache, B));
}

TEST_F(PurgableObjectCacheTest, AnEmptiedEntryIsTakenLowestIndexFirst) {
    TestCache cache(4);
    // Across the clock wrap the emptied entries (stamp 0) are not the oldest, so only the rule for
    // empty entries picks them.
    cache.SetClock(0xFFFFFFFD);
    for (uintptr_t source : {A, B, C, D})
        Draw(cache, source);
    cache.PurgeEntry(D);
    cache.PurgeEntry(C);
    EXPECT_FALSE(Draw(cache, E));
    EXPECT_EQ(cache.EntryAt(2).key, E);
    EXPECT_EQ(cache.TakenCount(), 4);
    EXPECT_TRUE(Draw(cache, A));
}

TEST_F(PurgableObjectCacheTest, AResetLookupReleasesTheObject) {
    TestCache cache(4);
    Draw(cache, A);
    Draw(cache, A);
    EXPECT_EQ(cache.EntryAt(0).useCount, 2u);
    EXPECT_FALSE(cache.Lookup(A, true));
    EXPECT_EQ(deletions, std::vector<int>{static_cast<int>(A)});
    EXPECT_EQ(cache.EntryAt(0).useCount, 1u);
    EXPECT_EQ(cache.EntryAt(0).stamp, cache.GetClock());
    EXPECT_EQ(cache.TakenCount(), 1);
}

TEST_F(PurgableObjectCacheTest, APurgePassKeepsWhatWasLookedUpSinceTheMarkAndTheLastBeforeIt) {
    TestCache cache(5);
    for (uintptr_t source : {A, B, C})
        Draw(cache, source);
    // The first pass after construction, with mark 0, clears nothing that a lookup stamped.
    EXPECT_EQ(cache.PurgeOlderThan(cache.GetPurgeMark()), 0);
    cache.SetPurgeMark(cache.GetClock());
    Draw(cache, A);
    Draw(cache, D);
    // B (stamp 2) goes; C, stamped with the mark itself, stays; so do A and D. The entry never taken
    // counts too, having stamp 0.
    EXPECT_EQ(cache.PurgeOlderThan(cache.GetPurgeMark()), 2);
    EXPECT_EQ(deletions, std::vector<int>{static_cast<int>(B)});
    for (uintptr_t source : {A, C, D})
        EXPECT_TRUE(Draw(cache, source)) << source;
    EXPECT_FALSE(Draw(cache, B));
}

TEST_F(PurgableObjectCacheTest, PurgeEntryEmptiesTheEntryOfAKnownSourceOnly) {
    TestCache cache(2);
    Draw(cache, A);
    EXPECT_EQ(cache.PurgeEntry(B), 1);
    EXPECT_TRUE(deletions.empty());
    EXPECT_EQ(cache.PurgeEntry(A), 0);
    EXPECT_EQ(deletions, std::vector<int>{static_cast<int>(A)});
    EXPECT_FALSE(Draw(cache, A));
    EXPECT_EQ(cache.TakenCount(), 1);
}

TEST_F(PurgableObjectCacheTest, TheUseCountStopsAtItsLargestValue) {
    TestCache cache(1);
    Draw(cache, A);
    cache.EntryAt(0).useCount = std::numeric_limits<uint32_t>::max() - 1;
    Draw(cache, A);
    Draw(cache, A);
    EXPECT_EQ(cache.EntryAt(0).useCount, std::numeric_limits<uint32_t>::max());
}

TEST_F(PurgableObjectCacheTest, AgesAndPurgesWorkAcrossTheClockWrap) {
    TestCache cache(3);
    cache.SetClock(0xFFFFFFFC);
    for (uintptr_t source : {A, B, C}) // stamps FFFFFFFD, FFFFFFFE, FFFFFFFF
        Draw(cache, source);
    cache.SetPurgeMark(cache.GetClock());
    Draw(cache, A); // stamp 0
    EXPECT_EQ(cache.PurgeOlderThan(cache.GetPurgeMark()), 1);
    EXPECT_EQ(deletions, std::vector<int>{static_cast<int>(B)});
    EXPECT_FALSE(Draw(cache, D)); // takes B's emptied entry, stamp 1
    EXPECT_EQ(cache.EntryAt(1).key, D);
    EXPECT_FALSE(Draw(cache, E)); // C, stamped before the wrap, is the oldest
    EXPECT_EQ(cache.EntryAt(2).key, E);
    EXPECT_TRUE(Draw(cache, A));
    EXPECT_TRUE(Draw(cache, D));
}

TEST_F(PurgableObjectCacheTest, AddressesThatDifferAboveThirtyTwoBitsAreDifferentSources) {
    TestCache cache(4);
    const uintptr_t high = A + (uintptr_t{1} << 32);
    Draw(cache, A);
    EXPECT_FALSE(Draw(cache, high));
    EXPECT_TRUE(Draw(cache, A));
    EXPECT_EQ(cache.TakenCount(), 2);
}

TEST_F(PurgableObjectCacheTest, EntriesStartEmptyAndAreReleasedWithTheCache) {
    {
        TestCache cache(3);
        for (int index = 0; index < 3; ++index) {
            EXPECT_TRUE(cache.EntryAt(index).IsPurged());
            EXPECT_EQ(cache.EntryAt(index).stamp, 0u);
            EXPECT_EQ(cache.EntryAt(index).useCount, 0u);
        }
        Draw(cache, A);
        Draw(cache, B);
    }
    EXPECT_EQ(deletions, (std::vector<int>{static_cast<int>(B), static_cast<int>(A)}));
}

TEST(PurgableObjectCacheCapacityTest, ACacheWithoutEntriesIsRefused) {
    for (int32_t capacity : {0, -1}) {
        try {
            Cache cache(capacity);
            ADD_FAILURE() << capacity;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(
                std::string(error.what()),
                "Invalid Argument : a cache needs at least one entry : "
                "OV::PurgableObjectCache::PurgableObjectCache : utilities\\Storage/PurgableObjectCache : "
                "Line 0");
        }
    }
}

} // namespace
} // namespace OV

namespace OV {
namespace {

// A bucket function that fails the second time it is asked for C: the lookup's search of C succeeds and
// the index insertion of C fails, as if it ran out of memory.
int failingCallsOfC = 0;
uint32_t FailingBits(const uintptr_t& key) {
    if (key == C && failingCallsOfC > 0 && --failingCallsOfC == 0)
        throw std::bad_alloc();
    return GetBits<8, 4, uintptr_t>(key);
}

using FailingCache = PurgableObjectCache<LProbe, uintptr_t, uintptr_t, &GetSelf<uintptr_t>, 8, &FailingBits>;

TEST(PurgableObjectCacheFailureTest, AFailedInsertionLeavesEverySourceItsOwnEntry) {
    FailingCache cache(2);
    cache.Lookup(A, false) = ConstRCPtr<LProbe>(new LProbe(1));
    cache.Lookup(B, false) = ConstRCPtr<LProbe>(new LProbe(2));
    failingCallsOfC = 2;
    EXPECT_THROW(cache.Lookup(C, false), std::bad_alloc);
    // Both sources still have their own objects, and a new source replaces one of them cleanly.
    for (const auto& [source, number] : {std::pair{A, 1}, std::pair{B, 2}}) {
        const ConstRCPtr<LProbe>& slot = cache.Lookup(source, false);
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->number, number);
    }
    ConstRCPtr<LProbe>& replacing = cache.Lookup(D, false); // A is the least recently used
    EXPECT_FALSE(replacing);
    replacing = ConstRCPtr<LProbe>(new LProbe(4));
    const ConstRCPtr<LProbe>& kept = cache.Lookup(B, false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->number, 2);
}

} // namespace
} // namespace OV
