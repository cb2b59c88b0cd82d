/*
 * Checks a first-in, first-out queue of reference-counted items kept in a ring of slots. One slot
 * stays free so that a full ring can be told from an empty one: 256 slots hold 255 items, and the
 * next item makes the ring grow by one slot. Most tests run on one thread and pass no lock, while
 * the last one shares a Mutex between several producers and one consumer. EnqueueRun and
 * DequeueRun move runs of consecutive numbers, so a lost, repeated or misplaced item shows as a
 * wrong number.
 */
#include "OVFramework/Utilities/Storage/RCPtrQueue.h"
#include "tests/OVFramework/Utilities/Storage/Probe.h"

#include <gtest/gtest.h>

#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace OV {
namespace {

using Queue = RCPtrQueue<LProbe, 256>;

// The returned pointer is the single holder, so an item lives exactly as long as the queue or a
// taker keeps it.
RCPtr<LProbe> MakeProbe(int number) {
    return RCPtr<LProbe>(new LProbe(number));
}

// Enqueues numbers first .. first + count - 1.
void EnqueueRun(Queue& queue, int first, int count) {
    for (int number = first; number < first + count; ++number)
        queue.Enqueue(MakeProbe(number));
}

// Dequeues count items and answers their numbers.
std::vector<int> DequeueRun(Queue& queue, int count) {
    std::vector<int> numbers;
    // Dequeue raises on an empty queue, so the caller must have queued at least count items.
    for (int taken = 0; taken < count; ++taken)
        numbers.push_back(queue.Dequeue()->number);
    return numbers;
}

std::vector<int> Numbers(int first, int count) {
    std::vector<int> numbers;
    for (int number = first; number < first + count; ++number)
        numbers.push_back(number);
    return numbers;
}

TEST(RCPtrQueueTest, AnEmptyRingBecomesTwoSlotsOnTheFirstItem) {
    Queue queue(nullptr, 0);
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_EQ(queue.GetRingSize(), 0u);
    EnqueueRun(queue, 7, 1);
    EXPECT_EQ(queue.GetRingSize(), 2u);
    EXPECT_EQ(queue.GetCount(), 1u);
    EXPECT_EQ(DequeueRun(queue, 1), std::vector<int>{7});
    // Two slots hold one item, so the second of these items makes the ring grow to three.
    EnqueueRun(queue, 8, 2);
    EXPECT_EQ(queue.GetRingSize(), 3u);
    EXPECT_EQ(DequeueRun(queue, 2), (std::vector<int>{8, 9}));
}

TEST(RCPtrQueueTest, AFullRingGrowsByOneSlotAndKeepsTheOrder) {
    // Full with the read index at 0, and full after the indices wrapped around.
    for (int consumedBefore : {0, 100}) {
        Mutex lock;
        Queue queue(&lock, 256);
        EnqueueRun(queue, 0, consumedBefore);
        EXPECT_EQ(DequeueRun(queue, consumedBefore), Numbers(0, consumedBefore));
        // After 100 items have gone through, these 255 fill the slots from 100 on and wrap,
        // leaving the write index at 355 - 256 = 99, just below the read index.
        EnqueueRun(queue, 1000, 255);
        EXPECT_EQ(queue.GetRingSize(), 256u) << consumedBefore;
        EXPECT_EQ(queue.GetCount(), 255u) << consumedBefore;
        // The 256th item no longer fits into 256 slots. Growth must open its slot without breaking
        // the order of the items on both sides of the wrap.
        EnqueueRun(queue, 1255, 1);
        EXPECT_EQ(queue.GetRingSize(), 257u) << consumedBefore;
        EnqueueRun(queue, 1256, 1);
        EXPECT_EQ(queue.GetRingSize(), 258u) << consumedBefore;
        EXPECT_EQ(DequeueRun(queue, 257), Numbers(1000, 257)) << consumedBefore;
        EXPECT_EQ(queue.GetCount(), 0u);
    }
}

TEST(RCPtrQueueTest, CountsAcrossTheWrapOfTheIndices) {
    Queue queue(nullptr, 4);
    EnqueueRun(queue, 0, 3);
    DequeueRun(queue, 3);
    EnqueueRun(queue, 3, 2); // the write index wraps below the read index
    // The read index is 3 and the write index has gone from 3 over 0 to 1, so the count is 1 - 3 +
    // 4 = 2; the plain difference would be negative.
    EXPECT_EQ(queue.GetCount(), 2u);
    EXPECT_EQ(queue.GetRingSize(), 4u);
    EXPECT_EQ(DequeueRun(queue, 2), (std::vector<int>{3, 4}));
}

TEST(RCPtrQueueTest, DequeueOfAnEmptyQueueRaisesAndChangesNothing) {
    Queue queue(nullptr, 2);
    // One item in and out moves both indices off 0, so emptiness has to be seen from their being
    // equal.
    EnqueueRun(queue, 0, 1);
    DequeueRun(queue, 1);
    try {
        queue.Dequeue();
        ADD_FAILURE() << "did not raise";
    } catch (const Exception<std::runtime_error>& error) {
        EXPECT_EQ(std::string(error.what()), "Runtime Error : OV::RCPtrQueue<class OV::LProbe,256>::Dequeue "
                                             ": utilities\\Storage/RCPtrQueue : Line 104");
    }
    EXPECT_EQ(queue.GetCount(), 0u);
    // If the failed Dequeue had moved the read index, this item would not come back as the next
    // one.
    EnqueueRun(queue, 5, 1);
    EXPECT_EQ(DequeueRun(queue, 1), std::vector<int>{5});
}

// With one slot kept free, a ring of one could hold nothing. A size of 0 is accepted, as the first
// test shows.
TEST(RCPtrQueueTest, ARingOfOneSlotIsRefused) {
    EXPECT_THROW(Queue(nullptr, 1), Exception<std::invalid_argument>);
}

TEST(RCPtrQueueTest, TheQueueHoldsOneReferencePerQueuedItem) {
    std::vector<int> deletions;
    RCPtr<LProbe> probe(new LProbe(1, &deletions));
    {
        Queue queue(nullptr, 2);
        queue.Enqueue(probe);
        queue.Enqueue(probe);
        EXPECT_EQ(probe->GetReferenceCount(), 3);
        RCPtr<LProbe> taken = queue.Dequeue();
        // The slot's reference passes to taken, so the total stays at three: probe, taken and the
        // item still queued.
        EXPECT_EQ(probe->GetReferenceCount(), 3);
        taken = nullptr;
        EXPECT_EQ(probe->GetReferenceCount(), 2);
    }
    EXPECT_EQ(probe->GetReferenceCount(), 1); // the queue let go of what was still queued
    probe = nullptr;
    EXPECT_EQ(deletions, std::vector<int>{1});
}

// Moved in and out, an item keeps the one reference its producer had; what is still queued goes with the
// queue.
TEST(RCPtrQueueTest, AMovedItemKeepsItsProducersReference) {
    std::vector<int> deletions;
    RCPtr<LProbe> probe(new LProbe(1, &deletions));
    // A plain pointer adds no reference, so the counts read through it are those of the queue and
    // the taker alone.
    LProbe* raw = probe.Get();
    {
        Queue queue(nullptr, 2);
        queue.Enqueue(std::move(probe));
        EXPECT_TRUE(probe.IsNull());
        EXPECT_EQ(raw->GetReferenceCount(), 1);
        RCPtr<LProbe> taken;
        ASSERT_TRUE(queue.TryDequeue(taken));
        EXPECT_EQ(taken.Get(), raw);
        EXPECT_EQ(raw->GetReferenceCount(), 1);
        // Given back to the queue and left there, so that the end of the scope has to delete the
        // item.
        queue.Enqueue(std::move(taken));
    }
    EXPECT_EQ(deletions, std::vector<int>{1});
}

TEST(RCPtrQueueTest, EachProducersItemsArriveInTheirOrder) {
    constexpr int kProducers = 4;
    constexpr int kItemsEach = 1000; // past one ring of 256 slots, so the ring grows while producers run
    Mutex lock;
    Queue queue(&lock, 256);
    // Counts the producers and this thread, so that they all start together and compete for the
    // queue.
    std::latch start(kProducers + 1);
    std::vector<std::thread> producers;
    for (int producer = 0; producer < kProducers; ++producer)
        producers.emplace_back([&, producer] {
            start.arrive_and_wait();
            EnqueueRun(queue, producer * kItemsEach, kItemsEach);
        });
    start.arrive_and_wait();
    std::vector<int> next(kProducers);
    for (int received = 0; received < kProducers * kItemsEach;) {
        // Dequeue raises on an empty queue, so the count is asked first. This thread is the only
        // consumer, so the count cannot fall between the question and the Dequeue.
        if (queue.GetCount() == 0) {
            std::this_thread::yield();
            continue;
        }
        const int number = queue.Dequeue()->number;
        // The number carries its origin: 2345 is item 345 of producer 2. Items of different
        // producers may mix, but each producer's own must come in rising order.
        const int producer = number / kItemsEach;
        EXPECT_EQ(number % kItemsEach, next[producer]++) << "producer " << producer;
        ++received;
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_EQ(queue.GetCount(), 0u);
}

} // namespace
} // namespace OV
