/*
 * Checks an allocator that keeps freed blocks of one item size for reuse and takes blocks of other
 * sizes from the heap. The tests compare addresses: a freed block that comes back at the next
 * request shows that the pool kept it. Pooled goes through the same mechanism by way of its
 * class's operator new and delete, including failed construction and a larger derived class. The
 * flag given to the constructor turns on locking, which the last test needs for its threads.
 */
#include "OVFramework/Utilities/Storage/ReuseAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace OV {
namespace {

struct Item {
    int64_t value[3];
};

using ItemPool = ReuseAllocator<Item, 4>;

TEST(ReuseAllocatorTest, FreedBlocksComeBackLastInFirstOut) {
    ItemPool pool(false);
    void* block0 = pool.Allocate(sizeof(Item));
    void* block1 = pool.Allocate(sizeof(Item));
    EXPECT_NE(block0, block1);
    pool.Free(block0);
    EXPECT_EQ(pool.Allocate(sizeof(Item)), block0);
    pool.Free(block0);
    pool.Free(block1);
    // Block 1 was freed last, so it comes back first.
    EXPECT_EQ(pool.Allocate(sizeof(Item)), block1);
    EXPECT_EQ(pool.Allocate(sizeof(Item)), block0);
    pool.Free(block0);
    pool.Free(block1);
}

TEST(ReuseAllocatorTest, PoolHoldsAsManyBlocksAsWereAliveAtOnce) {
    ItemPool pool(false);
    std::vector<void*> peak;
    for (int i = 0; i < 3; ++i)
        peak.push_back(pool.Allocate(sizeof(Item)));
    for (void* block : peak)
        pool.Free(block);
    std::set<void*> again;
    for (int i = 0; i < 3; ++i)
        again.insert(pool.Allocate(sizeof(Item)));
    EXPECT_EQ(again, std::set<void*>(peak.begin(), peak.end()));
    // Three blocks were alive at once and all three are in use again, so a fourth request has to
    // be met with new storage.
    void* beyondPeak = pool.Allocate(sizeof(Item));
    EXPECT_EQ(again.count(beyondPeak), 0u);
    // The blocks still in use go with the pool.
}

TEST(ReuseAllocatorTest, OtherSizesComeFromTheHeapAndLeaveTheListsAlone) {
    ItemPool pool(false);
    void* block = pool.Allocate(sizeof(Item));
    pool.Free(block);
    // One byte less and one byte more than the item are included, because only the exact size may
    // be served from the freed blocks.
    for (std::size_t size : {std::size_t{1}, sizeof(Item) - 1, sizeof(Item) + 1, std::size_t{4096}}) {
        void* heap = pool.Allocate(size);
        EXPECT_NE(heap, block);
        std::memset(heap, 0xAB, size); // all of it is usable
        pool.Free(heap);
    }
    // The item block is still the next one handed out, so none of the heap blocks was put on its
    // list.
    EXPECT_EQ(pool.Allocate(sizeof(Item)), block);
    pool.Free(block);
}

TEST(ReuseAllocatorTest, ASizeTooLargeForAnyBlockIsBadAllocation) {
    ItemPool pool(false);
    EXPECT_THROW(pool.Allocate(std::numeric_limits<std::size_t>::max()), std::bad_alloc);
    // Adding more than 8 bytes of overhead to this size would wrap around to a small number, so
    // the limit must be checked before any such addition.
    EXPECT_THROW(pool.Allocate(std::numeric_limits<std::size_t>::max() - 8), std::bad_alloc);
}

TEST(ReuseAllocatorTest, StorageIsAlignedForAnyObject) {
    ItemPool pool(false);
    // One size is served by the pool and the other by the heap, and both must give the same
    // alignment.
    for (std::size_t size : {sizeof(Item), std::size_t{7}}) {
        void* storage = pool.Allocate(size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(storage) % alignof(std::max_align_t), 0u) << size;
        pool.Free(storage);
    }
}

TEST(ReuseAllocatorTest, FreeOfNothingDoesNothing) {
    ItemPool pool(true);
    pool.Free(nullptr);
    void* block = pool.Allocate(sizeof(Item));
    pool.Free(block);
}

// A class served by its class-wide pool, and a larger one derived from it.
class Pooled : public ReuseAllocated<Pooled, 4, false> {
public:
    explicit Pooled(bool fail = false) {
        if (fail)
            throw std::runtime_error("construction failed");
    }
    // Being virtual, it lets a delete through a base pointer pass the size of the real object to
    // operator delete.
    virtual ~Pooled() = default;

private:
    int64_t m_value = 0;
};

// The extra member makes its size differ from that of Pooled, so its storage cannot come from the
// pool.
class LargerPooled : public Pooled {
    int64_t m_more[8] = {};
};

TEST(ReuseAllocatorTest, FailedConstructionGivesItsBlockBack) {
    Pooled* first = new Pooled;
    delete first;
    // When a constructor throws, the language calls the matching operator delete. Were the block
    // lost there, the next object would get another address.
    EXPECT_THROW(new Pooled(true), std::runtime_error);
    Pooled* next = new Pooled;
    EXPECT_EQ(next, first);
    delete next;
}

TEST(ReuseAllocatorTest, LargerDerivedClassGoesThroughTheHeapAndBack) {
    Pooled* pooled = new Pooled;
    delete pooled;
    Pooled* larger = new LargerPooled;
    EXPECT_NE(larger, pooled);
    delete larger; // through the base's operator delete, back to the heap
    // Had the larger block been put into the pool, it would come back here, since the last one
    // freed is reused first.
    Pooled* again = new Pooled;
    EXPECT_EQ(again, pooled);
    delete again;
}

TEST(ReuseAllocatorTest, LockedPoolServesSeveralThreads) {
    ItemPool pool(true);
    auto work = [&pool](int64_t tag) {
        std::vector<Item*> live;
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 8; ++i) {
                auto* item = static_cast<Item*>(pool.Allocate(sizeof(Item)));
                item->value[0] = tag; // a block shared by two threads would be overwritten
                live.push_back(item);
            }
            // Checked only after all eight blocks are written, so that another thread given the
            // same block has had time to overwrite the tag.
            for (Item* item : live)
                EXPECT_EQ(item->value[0], tag);
            for (Item* item : live)
                pool.Free(item);
            live.clear();
        }
    };
    std::vector<std::thread> threads;
    for (int64_t tag = 1; tag <= 4; ++tag)
        threads.emplace_back(work, tag);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace
} // namespace OV
