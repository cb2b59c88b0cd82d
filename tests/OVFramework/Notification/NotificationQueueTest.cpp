/*
 * Exercises a queue that takes notifications through Post and hands them to its distributor when
 * Process runs. The client "P" logs what it receives, and the tests compare that log with the
 * order of posting. Many tests give the client an action that runs in the middle of a delivery and
 * calls back into the queue: it posts, processes, shuts the queue down or lets go of it. A queue
 * needs a distributor before its first post and takes nothing more after Shutdown. Other tests
 * watch reference counts and the recycling pool, and one runs a second thread against the queue.
 */
#include "OVFramework/Notification/NotificationQueue.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Notification/NotificationWake.h"
#include "OVFramework/ObjectBase/Holder.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace OV {
namespace {

// A queue delivering through a distributor with one recording client for "A", "B", "C" and "NID_IDLE".
class QueueTest : public testing::Test {
protected:
    // A queue without a distributor refuses posts, so it is set before a test can post. The client
    // subscribes with flags 0 and so receives each notification of a burst, not just the newest.
    QueueTest() {
        queue->SetDistributor(distributor);
        for (const char16_t* name : {u"A", u"B", u"C", u"TEST_OTHER"})
            client->Subscribe(distributor, name, 0);
        client->Subscribe(distributor, NID_IDLE, 0);
    }

    // The notification is posted as an lvalue, so the caller gets a reference of its own and can
    // still look at it after the queue has let go.
    RCPtr<LNotification> Posted(const char16_t* name, const RCPtr<LRefCountedObject>& data = nullptr) {
        RCPtr<LNotification> notification = MakeNotification(name, data);
        EXPECT_EQ(queue->Post(notification), S_OK);
        return notification;
    }

    // The client writes here through a pointer. Declared above client, the log is destroyed after
    // it.
    DeliveryLog log;
    RCPtr<LNotificationDistributor> distributor = LNotificationDistributor::Create();
    RCPtr<LNotificationQueue> queue = LNotificationQueue::Create();
    RCPtr<LRecorder> client = LRecorder::Create("P", &log);
};

TEST_F(QueueTest, ProcessDeliversInPostingOrderWhatWasQueuedWhenItStarted) {
    client->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        if (notification->GetID() == InternNotificationID(u"A"))
            Posted(u"TEST_OTHER");
    };
    Posted(u"A");
    Posted(u"B");
    Posted(u"C");
    // Three are queued when the call starts, and the delivery of "A" adds a fourth. The call
    // delivers its three and returns true because one is left; the next call delivers that one and
    // returns false.
    EXPECT_TRUE(queue->Process(false)); // the fourth waits
    EXPECT_EQ(log, (DeliveryLog{"P:A", "P:B", "P:C"}));
    EXPECT_FALSE(queue->Process(false));
    EXPECT_EQ(log.back(), "P:TEST_OTHER");
}

TEST_F(QueueTest, ANotificationIsQueuedOnceAndDeliveredOnce) {
    const RCPtr<LNotification> notification = Posted(u"A");
    EXPECT_TRUE(notification->IsQueued());
    // The queued mark makes the queue refuse the same object again. It stays set during the
    // delivery, so the client cannot repost what it is just receiving, and it is cleared once the
    // delivery is over.
    EXPECT_EQ(queue->Post(notification), E_INVALIDARG);
    EXPECT_EQ(queue->Post(nullptr), E_INVALIDARG);
    bool queuedDuringDelivery = false;
    client->action = [&](LRecorder&, const RCPtr<LNotification>& delivered) {
        queuedDuringDelivery = delivered->IsQueued();
        EXPECT_EQ(queue->Post(delivered), E_INVALIDARG);
    };
    queue->Process(false);
    EXPECT_EQ(log, DeliveryLog{"P:A"});
    EXPECT_TRUE(queuedDuringDelivery);
    EXPECT_FALSE(notification->IsQueued());
}

TEST_F(QueueTest, AQueueWithoutDistributorRefuses) {
    const RCPtr<LNotificationQueue> bare = LNotificationQueue::Create();
    const RCPtr<LNotification> notification = MakeNotification(u"A");
    EXPECT_EQ(bare->Post(notification), E_FAIL);
    EXPECT_FALSE(notification->IsQueued());
    // Null is accepted and leaves the queue free to get a distributor later. Once a real one is
    // set, another call fails, even with the same distributor.
    EXPECT_EQ(bare->SetDistributor(nullptr), S_OK);
    EXPECT_EQ(bare->SetDistributor(distributor), S_OK);
    EXPECT_EQ(bare->SetDistributor(distributor), E_FAIL);
}

// Posted with the poster's reference, a notification is held by nobody else on its way: the client is handed
// the queue's one reference, which then takes the notification into the pool. A refused one stays with its
// poster.
TEST_F(QueueTest, AMovedPostHandsThePostersReferenceOnOnlyWhenItQueues) {
    PoolingScope pooling;
    RCPtr<LNotification> notification = MakeNotification(u"A");
    // A raw pointer adds no reference, so the counts checked below are those of the real holders.
    LNotification* const posted = notification.Get();
    // std::move only offers the reference. Post takes it when it queues the notification, so after
    // a refusal the variable still holds it.
    EXPECT_EQ(LNotificationQueue::Create()->Post(std::move(notification)), E_FAIL) << "no distributor";
    ASSERT_EQ(notification.Get(), posted);
    RCPtr<LNotification> queuedTwice = MakeNotification(u"B");
    ASSERT_EQ(queue->Post(queuedTwice), S_OK);
    EXPECT_EQ(queue->Post(std::move(queuedTwice)), E_INVALIDARG);
    EXPECT_TRUE(queuedTwice);
    // The queue is now the only holder of "B". Without this line its client would see a count of 2
    // instead of 1.
    queuedTwice = nullptr;

    ASSERT_EQ(queue->Post(std::move(notification)), S_OK);
    EXPECT_FALSE(notification);
    EXPECT_EQ(posted->GetReferenceCount(), 1);
    std::vector<int32_t> countsSeen;
    client->action = [&](LRecorder&, const RCPtr<LNotification>& delivered) {
        countsSeen.push_back(delivered->GetReferenceCount());
    };
    // Process releases "B" first and "A" second, so the pool grows by two with "A" on top, and the
    // next notification made reuses the object of "A".
    const uint32_t pooledBefore = LNotification::GetPooledCount();
    EXPECT_FALSE(queue->Process(false));
    EXPECT_EQ(log, (DeliveryLog{"P:B", "P:A"}));
    EXPECT_EQ(countsSeen, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(LNotification::GetPooledCount(), pooledBefore + 2);
    EXPECT_EQ(MakeNotification(u"C").Get(), posted) << "the last one pooled is the first one out";
}

// The draining thread arms the wake-up before it sleeps: the first post after that wakes it, once, into
// whichever queue; unarmed or disarmed, posts wake nobody. Only the owner of the wake-up removes it.
TEST_F(QueueTest, OnlyTheFirstPostAfterArmingCallsTheWakeUp) {
    int wakes = 0;
    // Only the addresses of these two serve as keys. Their values are equal, so a comparison by
    // value would let the stranger remove the wake-up.
    const int owner = 0;
    const int stranger = 0;
    NotificationWake::SetWakeUp(&owner, [&] { ++wakes; });
    const RCPtr<LNotificationQueue> other = LNotificationQueue::Create();
    other->SetDistributor(distributor);
    Posted(u"A");
    EXPECT_EQ(wakes, 0) << "not armed";
    // The arming is shared by both queues: "B" in the other queue uses it up, so "C" in this one
    // wakes nobody and the count stays at 1.
    NotificationWake::Arm();
    EXPECT_EQ(other->Post(MakeNotification(u"B")), S_OK);
    Posted(u"C");
    EXPECT_EQ(wakes, 1) << "once for the arming";
    NotificationWake::Arm();
    NotificationWake::Disarm();
    Posted(u"A");
    EXPECT_EQ(wakes, 1) << "disarmed";
    NotificationWake::RemoveWakeUp(&stranger);
    NotificationWake::Arm();
    Posted(u"B");
    EXPECT_EQ(wakes, 2) << "still the owner's";
    // The callback refers to the local counter, so it has to be gone before the test returns.
    NotificationWake::RemoveWakeUp(&owner);
    NotificationWake::Arm();
    Posted(u"C");
    EXPECT_EQ(wakes, 2) << "removed";
    // This queue was never processed and still holds "B", which Shutdown discards.
    other->Shutdown();
}

TEST_F(QueueTest, TheRingGrowsToKeepEveryNotification) {
    // Even numbers post "B" and odd ones "A", so entry 0 must be "P:B" and entry 299 "P:A". A ring
    // that lost its order while growing could swap them.
    for (int i = 0; i < 300; ++i)
        Posted(i % 2 ? u"A" : u"B");
    EXPECT_EQ(queue->GetQueuedCount(), 300u);
    EXPECT_FALSE(queue->Process(false));
    ASSERT_EQ(log.size(), 300u);
    EXPECT_EQ(log[0], "P:B");
    EXPECT_EQ(log[299], "P:A");
}

TEST_F(QueueTest, IdleProcessingDeliversNidIdle) {
    EXPECT_FALSE(queue->Process(false));
    EXPECT_TRUE(log.empty());
    // NID_IDLE is delivered only when the argument asks for it, and it does not count as waiting
    // work, so the result is false.
    EXPECT_FALSE(queue->Process(true));
    EXPECT_EQ(log, DeliveryLog{"P:NID_IDLE"});
}

// The outer call passes false, so the one NID_IDLE comes from the nested call. It is logged before
// "B", which shows that the nested call left the queued "B" to the outer one.
TEST_F(QueueTest, AProcessCallFromInsideADeliveryOnlyDeliversNidIdle) {
    client->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        if (notification->GetID() == InternNotificationID(u"A"))
            queue->Process(true);
    };
    Posted(u"A");
    Posted(u"B");
    queue->Process(false);
    EXPECT_EQ(log, (DeliveryLog{"P:A", "P:NID_IDLE", "P:B"}));
}

TEST_F(QueueTest, LatestOnlyClientsGetTheNewestOfABurst) {
    DeliveryLog latestLog;
    const RCPtr<LRecorder> latest = LRecorder::Create("L", &latestLog);
    latest->Subscribe(distributor, u"A", LNotificationDistributor::LatestOnly);
    // The three posts carry 1, 2 and 3. "L" is passed over for the first two because a newer "A"
    // is waiting and gets only 3, while "P", subscribed with flags 0, gets all three.
    for (int value : {1, 2, 3})
        Posted(u"A", LHolder<int>::Create(value));
    std::vector<int> latestValues;
    latest->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        latestValues.push_back(DynamicRCPtrCast<LHolder<int>>(notification->GetData())->Value());
    };
    queue->Process(false);
    EXPECT_EQ(latestValues, std::vector<int>{3});
    EXPECT_EQ(log, (DeliveryLog{"P:A", "P:A", "P:A"}));
}

TEST_F(QueueTest, AClientThatRaisesLeavesTheRestQueued) {
    client->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        if (notification->GetID() == InternNotificationID(u"B"))
            throw std::runtime_error("client failed");
    };
    Posted(u"A");
    const RCPtr<LNotification> failing = Posted(u"B");
    Posted(u"C");
    // The exception passes through Process to its caller. "B" is used up and not tried again, its
    // mark is cleared, and only "C" stays queued.
    EXPECT_THROW(queue->Process(false), std::runtime_error);
    EXPECT_FALSE(failing->IsQueued());
    EXPECT_EQ(queue->GetQueuedCount(), 1u);
    client->action = nullptr;
    EXPECT_FALSE(queue->Process(true)); // the queue is not left "processing"
    // "P:B" is there although its action raised, because the recorder logs before it runs the
    // action. "P:C" shows that the queue drains again; a queue still marked as processing would
    // have delivered NID_IDLE alone.
    EXPECT_EQ(log, (DeliveryLog{"P:A", "P:B", "P:C", "P:NID_IDLE"}));
}

TEST_F(QueueTest, AClientThatShutsTheQueueDownEndsTheDrain) {
    client->action = [&](LRecorder&, const RCPtr<LNotification>&) {
        queue->Shutdown();
    };
    Posted(u"A");
    const RCPtr<LNotification> discarded = Posted(u"B");
    // Shutdown runs inside the delivery of "A" and discards "B", so the drain has nothing left to
    // take. Over both calls NID_IDLE arrives just once, and its delivery calls Shutdown a second
    // time.
    EXPECT_FALSE(queue->Process(true));
    EXPECT_FALSE(discarded->IsQueued());
    EXPECT_FALSE(queue->Process(true));
    EXPECT_EQ(log, (DeliveryLog{"P:A", "P:NID_IDLE"}));
}

TEST_F(QueueTest, AfterShutdownNothingIsPosted) {
    // The receiver has to be fetched before Shutdown, as the queue gives out null afterwards. One
    // that is still held then drops what it receives.
    const RCPtr<LNotificationQueue::LPostingReceiver> receiver = queue->GetPostingReceiver();
    const RCPtr<LNotification> discarded = Posted(u"A");
    queue->Shutdown();
    EXPECT_FALSE(discarded->IsQueued());
    EXPECT_EQ(queue->GetQueuedCount(), 0u);
    EXPECT_EQ(queue->Post(MakeNotification(u"B")), E_FAIL);
    EXPECT_EQ(queue->SetDistributor(distributor), E_FAIL);
    EXPECT_TRUE(queue->GetPostingReceiver().IsNull());
    receiver->Receive(nullptr, MakeNotification(u"C"));
    EXPECT_EQ(queue->GetQueuedCount(), 0u);
    EXPECT_EQ(queue->GetInternalReferenceCount(), 0);
    EXPECT_EQ(receiver->Unsubscribe(distributor, InternNotificationID(u"C")), E_FAIL);
}

TEST_F(QueueTest, AClientMayLetGoOfTheQueueWhileItIsDelivered) {
    client->action = [&](LRecorder&, const RCPtr<LNotification>&) {
        queue = nullptr;
    };
    Posted(u"A");
    // The raw pointer holds no reference, so the reset in the action drops the one the fixture
    // had. The queue may be gone when Process returns, so the pointer must not be used after that.
    LNotificationQueue* processing = queue.Get();
    processing->Process(true); // the queue lives until its drain has ended
    EXPECT_EQ(log, (DeliveryLog{"P:A", "P:NID_IDLE"}));
}

// Posts from its destructor, standing in for a worker that posts while the queue shuts down.
class LPostsWhenDestroyed : public LRefCountedObject {
public:
    // The queue is kept as a plain reference. A counted one would form a cycle, since the queue
    // holds the notification and the notification holds this object. The queue and the result must
    // both outlive it.
    LPostsWhenDestroyed(LNotificationQueue& queue, RCPtr<LNotification> late, OVRESULT& result)
        : m_queue(queue), m_late(std::move(late)), m_result(result) {}
    ~LPostsWhenDestroyed() override { m_result = m_queue.Post(m_late); }

private:
    LNotificationQueue& m_queue;
    RCPtr<LNotification> m_late;
    OVRESULT& m_result;
};

TEST_F(QueueTest, APostWhileTheQueueShutsDownIsRefused) {
    const RCPtr<LNotification> late = MakeNotification(u"B");
    // Starting with S_OK, the value turns into E_FAIL only if the destructor really ran and its
    // post was refused.
    OVRESULT lateResult = S_OK;
    // Neither the notification nor its data is kept here, so the queue is their only holder and
    // discarding "A" destroys the data at once.
    Posted(u"A", RCPtr<LRefCountedObject>(new LPostsWhenDestroyed(*queue, late, lateResult)));
    queue->Shutdown(); // discarding "A" releases its data, which posts
    EXPECT_EQ(lateResult, E_FAIL);
    EXPECT_EQ(queue->GetQueuedCount(), 0u);
    EXPECT_FALSE(late->IsQueued());
}

TEST_F(QueueTest, ThePostingReceiverQueuesACopy) {
    const RCPtr<LHolder<int>> data = LHolder<int>::Create(7);
    const RCPtr<LNotification> original = MakeNotification(u"A", data);
    // A notification can be queued only once, so the receiver posts a new one with the same
    // identifier and leaves the original unmarked. The data object is shared, not copied.
    queue->GetPostingReceiver()->Receive(distributor, original);
    EXPECT_FALSE(original->IsQueued());
    client->action = [&](LRecorder&, const RCPtr<LNotification>& delivered) {
        EXPECT_NE(delivered.Get(), original.Get());
        EXPECT_EQ(delivered->GetData().Get(), original->GetData().Get());
    };
    queue->Process(false);
    EXPECT_EQ(log, DeliveryLog{"P:A"});
}

// Another thread empties and shuts the queue down while it is processed: Process neither raises nor
// delivers twice, whichever of the two takes a notification first.
TEST(QueueRaceTest, DiscardAndShutdownOnAnotherThreadWhileProcessing) {
    constexpr int kRounds = 20000;
    const RCPtr<LNotificationDistributor> distributor = LNotificationDistributor::Create();
    const RCPtr<LNotificationQueue> queue = LNotificationQueue::Create();
    queue->SetDistributor(distributor);
    std::atomic<int> processed{0};
    std::atomic<int> discarded{0};
    std::atomic<bool> failed{false};
    std::thread processor([&] {
        // An exception that left the thread function would end the whole program, so it is turned
        // into a flag that the main thread checks.
        try {
            // Goes on until the other thread has discarded often enough, so that the two really overlap.
            for (int round = 0; round < kRounds || discarded.load() < kRounds; ++round) {
                // The results are not checked, because posts are refused once the other thread has
                // shut the queue down.
                queue->Post(MakeNotification(u"A"));
                queue->Post(MakeNotification(u"B"));
                queue->Process(round % 2 == 0);
                processed.fetch_add(1);
            }
        } catch (...) {
            failed.store(true);
        }
    });
    // The loop ends after 20000 discards and at least 10000 processed rounds, so Shutdown can
    // still meet a running processor. The failed flag is needed because a processor that stopped
    // early would never reach its 10000.
    while ((discarded.load() < kRounds || processed.load() < kRounds / 2) && !failed.load()) {
        queue->DiscardAll();
        discarded.fetch_add(1);
    }
    queue->Shutdown();
    processor.join();
    EXPECT_FALSE(failed.load());
    EXPECT_GE(processed.load(), kRounds) << "the threads did not run at once";
    EXPECT_EQ(queue->GetQueuedCount(), 0u);
}

// A queue that goes with notifications still queued must not leave them marked for the recycling pool.
TEST(QueueRecyclingTest, NotificationsOfADestroyedQueueComeBackClean) {
    PoolingScope pooling;
    {
        const RCPtr<LNotificationDistributor> distributor = LNotificationDistributor::Create();
        const RCPtr<LNotificationQueue> queue = LNotificationQueue::Create();
        queue->SetDistributor(distributor);
        // The four stay queued and are neither processed nor discarded by the test, so the end of
        // the block destroys the queue while it still holds them.
        for (int i = 0; i < 4; ++i)
            queue->Post(MakeNotification(u"TEST_STALE", LHolder<int>::Create(i)));
    }
    const RCPtr<LHolder<int>> data = LHolder<int>::Create(99);
    // A notification from the pool must bring the new identifier and data and no queued mark. With
    // an old mark left on it, Post would refuse it.
    for (int i = 0; i < 8; ++i) {
        const RCPtr<LNotification> fresh = MakeNotification(NID_SET_STATUS_TEXT, data);
        EXPECT_EQ(fresh->GetID(), NID_SET_STATUS_TEXT);
        EXPECT_EQ(fresh->GetData().Get(), static_cast<LRefCountedObject*>(data.Get()));
        EXPECT_FALSE(fresh->IsQueued());
    }
}

} // namespace
} // namespace OV
