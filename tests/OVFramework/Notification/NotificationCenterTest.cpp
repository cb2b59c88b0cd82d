/*
 * Checks the notification centres and their manager: lookup by name, queued delivery, teardown,
 * and posting from other threads. Post only queues a notification; clients are called when the
 * test's thread runs ProcessAll or Process, which is how a worker's notification reaches a handler
 * on the thread that plays the UI. The manager is a shared instance, so the fixture releases it
 * after each test. Recorders write what they receive into the fixture's log.
 */
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationHandler.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/Holder.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace OV {
namespace {

// Every test starts without a manager and lets go of the one it made.
class CenterTest : public testing::Test {
protected:
    // The body runs before the members go, so the manager field may still hold a reference here.
    // After the test that releases the instance itself, this is a second release with none left.
    ~CenterTest() override { LNotificationCenterManager::ReleaseInstance(); }

    RCPtr<LNotificationCenterManager> manager = LNotificationCenterManager::GetInstance();
    DeliveryLog log;
};

TEST_F(CenterTest, CentresAreFoundByTheirExactName) {
    const RCPtr<LNotificationCenter> application = GetApplicationNotificationCenter();
    EXPECT_EQ(manager->GetCenter(u"application"), application);
    EXPECT_EQ(application->GetName(), u"application");
    // Case counts: "Application" is another name, and GetCenter makes a centre for a name it does
    // not know yet.
    const RCPtr<LNotificationCenter> other = manager->GetCenter(u"Application");
    EXPECT_TRUE(other);
    EXPECT_NE(other, application);
    EXPECT_TRUE(manager->GetCenter(u"").IsNull());
    EXPECT_TRUE(manager->FindCenter(u"").IsNull());
    // FindCenter only looks, so a name that nobody has asked GetCenter for gives null.
    EXPECT_TRUE(manager->FindCenter(u"status").IsNull());
    EXPECT_EQ(LNotificationCenterManager::GetInstance(), manager);
}

TEST_F(CenterTest, ACentreDeliversItsQueueToItsOwnClients) {
    const RCPtr<LNotificationCenter> center = manager->GetCenter(u"application");
    const RCPtr<LRecorder> client = LRecorder::Create("A", &log);
    client->Subscribe(center, NID_APP_EXIT_REQ, 0);
    EXPECT_EQ(center->Post(MakeNotification(NID_APP_EXIT_REQ)), S_OK);
    EXPECT_TRUE(log.empty());
    // False means that no work is left after this round.
    EXPECT_FALSE(manager->ProcessAll(false));
    EXPECT_EQ(log, DeliveryLog{"A:NID_APP_EXIT_REQ"});
    EXPECT_EQ(client->lastSender, static_cast<LNotificationDistributor*>(center.Get()));
}

TEST_F(CenterTest, ProcessAllTakesTheNewestCentreFirstAndReportsWorkLeft) {
    const RCPtr<LNotificationCenter> first = manager->GetCenter(u"first");
    const RCPtr<LNotificationCenter> second = manager->GetCenter(u"second");
    const RCPtr<LRecorder> one = LRecorder::Create("1", &log), two = LRecorder::Create("2", &log);
    one->Subscribe(first, NID_IDLE, 0);
    two->Subscribe(second, NID_IDLE, 0);
    two->Subscribe(second, u"TEST_AGAIN", 0);
    // Each delivery of TEST_AGAIN posts the next one, so this queue never runs dry and ProcessAll
    // must come back with work still waiting.
    two->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        if (notification->GetID() == InternNotificationID(u"TEST_AGAIN"))
            second->Post(MakeNotification(u"TEST_AGAIN"));
    };
    second->Post(MakeNotification(u"TEST_AGAIN"));
    // The round takes the TEST_AGAIN posted above, whose client posts another, then gives NID_IDLE
    // to the second centre and to the first, although nobody posted it. The second TEST_AGAIN
    // stays queued, hence true.
    EXPECT_TRUE(manager->ProcessAll(true));
    EXPECT_EQ(log, (DeliveryLog{"2:TEST_AGAIN", "2:NID_IDLE", "1:NID_IDLE"}));
}

TEST_F(CenterTest, ReleasingTheManagerTearsEverythingDown) {
    PoolingScope pooling;
    int clientsDestroyed = 0;
    RCPtr<LRecorder> client = LRecorder::Create("A", &log, &clientsDestroyed);
    {
        const RCPtr<LNotificationCenter> application = GetApplicationNotificationCenter();
        client->Subscribe(application, NID_DEVICE_STATE_CHANGE, 0);
        client->Subscribe(manager->GetCenter(u"status"), NID_SET_STATUS_TEXT,
                          LNotificationDistributor::LatestOnly);
        application->Post(MakeNotification(NID_DEVICE_STATE_CHANGE, LHolder<int>::Create(1)));
    }
    const RCPtr<LHolder<int>> data = LHolder<int>::Create(2);
    manager->GetCenter(u"status")->Post(MakeNotification(NID_SET_STATUS_TEXT, data));
    // The fixture's own reference goes first, since it would keep the manager object alive past
    // ReleaseInstance.
    manager = nullptr;
    LNotificationCenterManager::ReleaseInstance();
    EXPECT_EQ(client->GetSubscriptionCount(), 0);
    // The one reference left is the test's own, so the centres have let go of the client.
    EXPECT_EQ(client->GetReferenceCount(), 1);
    EXPECT_EQ(data->GetReferenceCount(), 1); // the queued and the pending notification let go of it
    // Teardown drops what was queued without delivering it.
    EXPECT_TRUE(log.empty());
    client = nullptr;
    EXPECT_EQ(clientsDestroyed, 1);
}

// A handler's owner on the test's thread, which plays the UI thread.
class LWindow : public LNotificationClient {
public:
    LWindow() : handler(LNotificationHandler<LWindow>::Create(this)) {}

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override {
        handler->HandleNotification(sender, notification);
    }

    // The data must be an LHolder<int>, as the worker posts it: the result of the cast is used
    // without a check for null.
    int OnProgress(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
        progress.push_back(DynamicRCPtrCast<LHolder<int>>(notification->GetData())->Value());
        receivedOn = std::this_thread::get_id();
        return 1;
    }

    const RCPtr<LNotificationHandler<LWindow>> handler;
    std::vector<int> progress;
    std::thread::id receivedOn;
};

TEST_F(CenterTest, AWorkerPostsAndTheUiThreadReceivesThroughItsHandler) {
    PoolingScope pooling;
    const RCPtr<LWindow> window(new LWindow());
    ASSERT_EQ(window->handler->RegisterHandler(&LWindow::OnProgress, GetApplicationNotificationCenter(),
                                               NID_FIRMWARE_UPDATE_PROGRESS),
              S_OK);
    std::latch posted(1);
    std::jthread worker([&] {
        const RCPtr<LNotificationCenter> center = GetApplicationNotificationCenter();
        for (int block = 1; block <= 3; ++block)
            center->Post(MakeNotification(NID_FIRMWARE_UPDATE_PROGRESS, LHolder<int>::Create(block)));
        posted.count_down();
    });
    // Without this wait the empty progress list below could just mean that the worker had not
    // posted yet. After it, all three notifications are queued and still undelivered.
    posted.wait();
    EXPECT_TRUE(window->progress.empty());
    EXPECT_FALSE(manager->ProcessAll(true));
    EXPECT_EQ(window->progress, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(window->receivedOn, std::this_thread::get_id());
}

// Producers post while the test's thread processes; a latest-only client ends with the newest one.
TEST_F(CenterTest, PostingFromSeveralThreadsWhileProcessing) {
    PoolingScope pooling;
    constexpr int kProducers = 4;
    constexpr int kEach = 500;
    const RCPtr<LNotificationCenter> center = manager->GetCenter(u"status");
    int delivered = 0;
    int newest = -1;
    const RCPtr<LRecorder> plain = LRecorder::Create("P", &log);
    const RCPtr<LRecorder> latest = LRecorder::Create("L", &log);
    // The two counters need no atomics: both actions run inside ProcessAll, on the test's thread.
    plain->action = [&](LRecorder&, const auto&) {
        ++delivered;
    };
    latest->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        newest = DynamicRCPtrCast<LHolder<int>>(notification->GetData())->Value();
    };
    plain->Subscribe(center, NID_SET_STATUS_TEXT, 0);
    latest->Subscribe(center, NID_SET_STATUS_TEXT, LNotificationDistributor::LatestOnly);
    std::latch done(kProducers);
    std::vector<std::jthread> producers;
    for (int producer = 0; producer < kProducers; ++producer) {
        producers.emplace_back([&, producer] {
            // Every value is different: producer 0 posts 0 to 499 and producer 3 posts 1500 to
            // 1999. The closing value of -7 cannot be mistaken for one of them.
            for (int i = 0; i < kEach; ++i)
                center->Post(
                    MakeNotification(NID_SET_STATUS_TEXT, LHolder<int>::Create(producer * kEach + i)));
            done.count_down();
        });
    }
    // Processing overlaps with posting until the last producer has counted down. The log is
    // emptied each time because only the counters matter here.
    while (!done.try_wait()) {
        manager->ProcessAll(false);
        log.clear();
    }
    // Posted after all producers are done, so it is certain to be the newest in the queue.
    const RCPtr<LNotification> last = MakeNotification(NID_SET_STATUS_TEXT, LHolder<int>::Create(-7));
    center->Post(last);
    while (manager->ProcessAll(false)) {
    }
    // The plain client gets every notification, 4 * 500 + 1 = 2001. The latest-only client may
    // have been called less often, but its last call must bring -7.
    EXPECT_EQ(delivered, kProducers * kEach + 1);
    EXPECT_EQ(newest, -7);
}

TEST_F(CenterTest, RegistrationsChangeWhileWorkersPost) {
    PoolingScope pooling;
    const RCPtr<LNotificationCenter> center = manager->GetCenter(u"stress");
    const char16_t* names[] = {u"S0", u"S1", u"S2", u"S3", u"S4", u"S5", u"S6", u"S7"};
    std::atomic<bool> stop{false};
    std::vector<std::jthread> producers;
    for (int producer = 0; producer < 3; ++producer)
        producers.emplace_back([&, producer] {
            // Each producer starts at another name and steps through all eight. The bound of 2000
            // limits the queue if the rounds below are slow.
            for (int i = 0; !stop.load() && i < 2000; ++i)
                center->Post(MakeNotification(names[(producer + i) % 8]));
        });
    for (int round = 0; round < 300; ++round) {
        // The client goes at the end of its round with both registrations still in place, so
        // registrations also end while workers post. Round 6, for example, takes S6 as latest-only
        // and S1 as plain.
        const RCPtr<LRecorder> client = LRecorder::Create("C", &log);
        client->Subscribe(center, names[round % 8], LNotificationDistributor::LatestOnly);
        client->Subscribe(center, names[(round + 3) % 8], 0);
        center->Process(false);
        // A result of 0 from rfind means that the entry starts with "C:S". How many entries a
        // round gets depends on timing, so only their form is checked.
        for (const std::string& delivery : log)
            EXPECT_EQ(delivery.rfind("C:S", 0), 0u) << delivery;
        log.clear();
    }
    stop = true;
    // Clearing the vector joins the threads, so nothing can be posted after DiscardAll has emptied
    // the queue.
    producers.clear();
    center->DiscardAll();
}

} // namespace
} // namespace OV
