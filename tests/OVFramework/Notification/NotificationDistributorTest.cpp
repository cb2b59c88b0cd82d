/*
 * Checks the order in which a distributor calls its clients and how registrations begin and end.
 * Notify calls the clients before it returns, and recorders write each call into a log that the
 * tests compare. A registration shows on both sides, as a subscription of the client and a
 * registration of the distributor, so the tests look at the counts of both after a client leaves,
 * is released or is refused. The last test turns on the distributor's lock and delivers from a
 * worker while registrations change.
 */
#include "OVFramework/Notification/NotificationNames.h"
#include "tests/Support/Recorder.h"
#include "tests/Support/SanitizerReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>

namespace OV {
namespace {

constexpr const char16_t* kDistributedName = u"TEST_DISTRIBUTED";

// A distributor that counts its destruction.
class LCountedDistributor : public LNotificationDistributor {
public:
    static RCPtr<LCountedDistributor> Create(int* destroyed) {
        return RCPtr<LCountedDistributor>(new LCountedDistributor(destroyed));
    }
    ~LCountedDistributor() override { ++*m_destroyed; }

private:
    explicit LCountedDistributor(int* destroyed) : m_destroyed(destroyed) {}
    // Not owned: the counter must outlive the distributor, whose destructor writes to it.
    int* m_destroyed;
};

class DistributorTest : public testing::Test {
protected:
    // The caller must keep the returned pointer: releasing the client ends its registration.
    RCPtr<LRecorder> Subscribed(const std::string& name, int32_t flags = 0) {
        RCPtr<LRecorder> client = LRecorder::Create(name, &log);
        client->Subscribe(distributor, kDistributedName, flags);
        return client;
    }

    // Empties the log first, so the result holds the calls of this one walk and nothing from
    // earlier ones.
    DeliveryLog Deliver() {
        log.clear();
        distributor->Notify(MakeNotification(kDistributedName));
        return log;
    }

    // Declared before the distributor and so destroyed after it, since recorders write here
    // through a plain pointer.
    DeliveryLog log;
    RCPtr<LNotificationDistributor> distributor = LNotificationDistributor::Create();
};

// A client that refuses to leave a distributor that asks it to, while refuse is set.
class LRaisingClient : public LNotificationClient {
public:
    static RCPtr<LRaisingClient> Create() { return RCPtr<LRaisingClient>(new LRaisingClient); }

    // Throws before the base class is reached, so the subscription stays as it was.
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override {
        if (refuse)
            throw std::runtime_error("refuses to leave");
        return LNotificationClient::Unsubscribe(sender, id);
    }

    bool refuse = true;
};

TEST_F(DistributorTest, NobodyListeningAnswersOne) {
    // S_FALSE is 1, a success code that tells "nobody was called" apart from S_OK.
    EXPECT_EQ(distributor->Notify(MakeNotification(kDistributedName)), S_FALSE);
    EXPECT_EQ(distributor->Notify(nullptr), E_INVALIDARG);
    const RCPtr<LRecorder> only = Subscribed("A");
    EXPECT_EQ(distributor->Notify(MakeNotification(kDistributedName)), S_OK);
    EXPECT_EQ(only->Unsubscribe(distributor, InternNotificationID(kDistributedName)), S_OK);
    EXPECT_TRUE(distributor->FindClientPool(InternNotificationID(kDistributedName))); // the pool stays
    // A pool without clients answers just as a name that never had a pool.
    EXPECT_EQ(distributor->Notify(MakeNotification(kDistributedName)), S_FALSE);
}

TEST_F(DistributorTest, TheNewestRegistrationIsCalledFirst) {
    const RCPtr<LRecorder> a = Subscribed("A"), b = Subscribed("B"), c = Subscribed("C");
    EXPECT_EQ(Deliver(), (DeliveryLog{"C:TEST_DISTRIBUTED", "B:TEST_DISTRIBUTED", "A:TEST_DISTRIBUTED"}));
    EXPECT_EQ(c->lastSender, distributor.Get());
}

TEST_F(DistributorTest, RegistrationsChangedDuringAWalk) {
    const NotificationID id = InternNotificationID(kDistributedName);
    struct Case {
        const char* what;
        std::function<void(LRecorder& a, LRecorder& b, LRecorder& c)> arrange;
        DeliveryLog first;
        DeliveryLog second;
    };
    // Kept outside the cases so that D, registered during the first walk, is still alive for the
    // second.
    RCPtr<LRecorder> d;
    // C is the newest and is called first. A client sent away before its turn is skipped in the
    // same walk, so C's removal of A gives C, B both times. A client added during a walk waits for
    // the next one, where it comes first as the newest: C, B, A and then D, C, B, A.
    const std::vector<Case> cases = {
        {"C leaves during its call",
         [&](LRecorder&, LRecorder&, LRecorder& c) {
             c.action = [&](LRecorder& self, const auto&) {
                 self.Unsubscribe(distributor, id);
             };
         },
         {"C", "B", "A"},
         {"B", "A"}},
        {"C sends A away",
         [&](LRecorder& a, LRecorder&, LRecorder& c) {
             // The action keeps a copy of A's address, because the parameter a is out of scope by
             // the time the action runs.
             c.action = [&, target = &a](LRecorder&, const auto&) {
                 target->Unsubscribe(distributor, id);
             };
         },
         {"C", "B"},
         {"C", "B"}},
        {"B registers D",
         [&](LRecorder&, LRecorder& b, LRecorder&) {
             b.action = [&](LRecorder&, const auto&) {
                 // B is called in the second walk too, and must not register another D then.
                 if (!d)
                     d = Subscribed("D");
             };
         },
         {"C", "B", "A"},
         {"D", "C", "B", "A"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // A new distributor for each case, so that no registration of the case before is left in
        // the walk.
        distributor = LNotificationDistributor::Create();
        d = nullptr;
        const RCPtr<LRecorder> a = Subscribed("A"), b = Subscribed("B"), c = Subscribed("C");
        testCase.arrange(*a, *b, *c);
        const auto names = [](const DeliveryLog& entries) {
            DeliveryLog names;
            for (const std::string& entry : entries)
                names.push_back(entry.substr(0, entry.find(':')));
            return names;
        };
        EXPECT_EQ(names(Deliver()), testCase.first);
        EXPECT_EQ(names(Deliver()), testCase.second);
        for (LRecorder* client : {a.Get(), b.Get(), c.Get()})
            client->action = nullptr;
        d = nullptr;
    }
}

TEST_F(DistributorTest, AClientReleasedDuringItsCallLivesUntilItReturns) {
    int destroyed = 0;
    RCPtr<LRecorder> client = LRecorder::Create("A", &log, &destroyed);
    client->Subscribe(distributor, kDistributedName, 0);
    client->action = [&](LRecorder& self, const auto&) {
        // This drops the test's only reference while the client is still in its call. The walk has
        // to hold the client until the action returns, since the action itself is stored in it;
        // the count therefore stays 0 here and is 1 once Deliver is back.
        client = nullptr;
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(self.name, "A");
    };
    Deliver();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(distributor->GetRegistrationCount(), 0);
}

TEST_F(DistributorTest, RegisteringAgainReplacesTheFlags) {
    const RCPtr<LRecorder> client = LRecorder::Create("A", &log);
    EXPECT_EQ(client->Subscribe(distributor, kDistributedName, 0), InternNotificationID(kDistributedName));
    EXPECT_EQ(client->Subscribe(distributor, kDistributedName, LNotificationDistributor::LatestOnly),
              InternNotificationID(kDistributedName));
    // The second Subscribe changes the existing entry; a second entry would have the client called
    // twice for one notification.
    EXPECT_EQ(client->GetSubscriptionCount(), 1);
    EXPECT_EQ(distributor->GetRegistrationCount(), 1);
    int32_t flags = 0;
    EXPECT_EQ(distributor->GetClientFlags(client, kDistributedName, flags), S_OK);
    EXPECT_EQ(flags, LNotificationDistributor::LatestOnly);
    const RCPtr<LNotificationDistributor::LNotificationClientPool> pool =
        distributor->FindClientPool(InternNotificationID(kDistributedName));
    EXPECT_EQ(pool->GetClientCount(), 1u);
    // Only the LatestOnly bit is compared, so other bits in the pool's flags do not matter.
    EXPECT_EQ(pool->GetFlags() & LNotificationDistributor::LatestOnly, LNotificationDistributor::LatestOnly);
    // Registering directly what is registered already answers S_FALSE, not an error.
    EXPECT_EQ(distributor->RegisterClient(client, kDistributedName, 0), S_FALSE);
}

TEST_F(DistributorTest, ALatestOnlyClientIsNotCalledForANotificationThatWasNeverPosted) {
    const RCPtr<LRecorder> latest = Subscribed("L", LNotificationDistributor::LatestOnly);
    const RCPtr<LRecorder> plain = Subscribed("P");
    // P's entry proves that the walk took place, so L was passed over and the notification was not
    // lost.
    EXPECT_EQ(Deliver(), DeliveryLog{"P:TEST_DISTRIBUTED"});
}

TEST_F(DistributorTest, RefusedArguments) {
    const RCPtr<LRecorder> client = LRecorder::Create("A", &log);
    EXPECT_EQ(client->Unsubscribe(distributor, InternNotificationID(kDistributedName)),
              S_FALSE); // no subscription at all
    EXPECT_EQ(client->Subscribe(nullptr, kDistributedName, 0), nullptr);
    EXPECT_EQ(client->Subscribe(distributor, u"", 0), nullptr);
    EXPECT_EQ(distributor->RegisterClient(nullptr, kDistributedName, 0), E_INVALIDARG);
    // A missing name is answered differently by the two sides: S_FALSE when registering,
    // E_INVALIDARG when unregistering.
    EXPECT_EQ(distributor->RegisterClient(client, nullptr, 0), S_FALSE);
    EXPECT_EQ(distributor->UnregisterClient(nullptr, kDistributedName), E_INVALIDARG);
    EXPECT_EQ(distributor->UnregisterClient(client, u""), E_INVALIDARG);
    EXPECT_EQ(distributor->UnregisterClient(client, kDistributedName), S_FALSE);
    EXPECT_EQ(distributor->UnregisterClient(RCPtr<LNotificationReceiver>()), E_INVALIDARG);
    int32_t flags = 0;
    // The client has no registration at this point, so there are no flags to report.
    EXPECT_EQ(distributor->GetClientFlags(client, kDistributedName, flags), E_FAIL);
    EXPECT_EQ(distributor->GetClientFlags(client, nullptr, flags), E_FAIL);
    // From here there is a registration to lose, and the two refused calls below must leave it in
    // place.
    client->Subscribe(distributor, kDistributedName, 0);
    EXPECT_EQ(client->Unsubscribe(nullptr, InternNotificationID(kDistributedName)), E_INVALIDARG);
    EXPECT_EQ(client->Unsubscribe(distributor, nullptr), E_INVALIDARG);
    EXPECT_EQ(distributor->GetRegistrationCount(), 1);
}

TEST_F(DistributorTest, ReleasingAClientEndsItsRegistrationsEverywhere) {
    const RCPtr<LNotificationDistributor> other = LNotificationDistributor::Create();
    const auto counts = [](const RCPtr<LNotificationDistributor>& d) {
        // Both the ordinary and the internal count are compared, so a reference left behind in
        // either one shows.
        return std::pair(d->GetReferenceCount(), d->GetInternalReferenceCount());
    };
    const auto before = counts(distributor), otherBefore = counts(other);
    int destroyed = 0;
    RCPtr<LRecorder> client = LRecorder::Create("A", &log, &destroyed);
    client->Subscribe(distributor, kDistributedName, 0);
    client->Subscribe(distributor, NID_IDLE, 0);
    client->Subscribe(other, kDistributedName, 0);
    EXPECT_EQ(client->GetSubscriptionCount(), 3);
    // The three registrations show as internal references. They do not keep the client alive:
    // dropping the one ordinary reference below destroys it at once.
    EXPECT_EQ(client->GetInternalReferenceCount(), 3);
    client = nullptr;
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(counts(distributor), before);
    EXPECT_EQ(counts(other), otherBefore);
    EXPECT_EQ(distributor->GetRegistrationCount(), 0);
}

// A plain distributor (the MIDI service is one) is kept alive by its registrations; the cycle goes with
// the client.
TEST_F(DistributorTest, APlainDistributorLivesWhileAClientIsRegisteredAndGoesWithIt) {
    int distributorsDestroyed = 0;
    int clientsDestroyed = 0;
    RCPtr<LCountedDistributor> counted = LCountedDistributor::Create(&distributorsDestroyed);
    RCPtr<LRecorder> client = LRecorder::Create("A", &log, &clientsDestroyed);
    client->Subscribe(counted, kDistributedName, 0);
    client->Subscribe(counted, NID_IDLE, 0);
    // A plain pointer adds no reference, so only the registrations keep the distributor alive. It
    // may be used only until the client goes.
    LCountedDistributor* const kept = counted.Get();
    counted = nullptr;
    EXPECT_EQ(distributorsDestroyed, 0);
    EXPECT_EQ(client->GetSubscriptionCount(), 2);
    EXPECT_EQ(kept->Notify(MakeNotification(kDistributedName)), 0);
    EXPECT_EQ(log, DeliveryLog{"A:TEST_DISTRIBUTED"});
    // The client's end takes both its registrations with it, and with them the last references to
    // the distributor.
    client = nullptr;
    EXPECT_EQ(clientsDestroyed, 1);
    EXPECT_EQ(distributorsDestroyed, 1);
}

// A client whose Unsubscribe raises stays registered; the others are still sent away, and the failure is
// one line of debugger output.
TEST_F(DistributorTest, AClientThatFailsToLeaveDoesNotStopTheOthers) {
    const RCPtr<LRecorder> a = Subscribed("A");
    const RCPtr<LRaisingClient> failing = LRaisingClient::Create();
    failing->Subscribe(distributor, kDistributedName, 0);
    // A and B are registered on either side of the failing client, so one of them comes after it
    // whichever way the walk goes.
    const RCPtr<LRecorder> b = Subscribed("B");
    testing::internal::CaptureStderr();
    EXPECT_EQ(distributor->UnregisterAllClients(), S_OK);
    const std::string output = TestSupport::CapturedStandardError();
    EXPECT_EQ(a->GetSubscriptionCount(), 0);
    EXPECT_EQ(b->GetSubscriptionCount(), 0);
    EXPECT_TRUE(distributor->IsClientRegistered(failing));
    // Exactly one line break: the failure is reported once, and the clients that left add nothing.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_NE(output.find("refuses to leave"), std::string::npos) << output;
    // Unsubscribe reaches the base class again, so the teardown after this test meets no exception
    // from it.
    failing->refuse = false;
}

TEST_F(DistributorTest, UnregisterAllClientsAsksEveryClientToLeave) {
    const RCPtr<LRecorder> a = Subscribed("A"), b = Subscribed("B");
    // B is registered under two names, so its count reaches 0 only if the pools of both names are
    // emptied.
    b->Subscribe(distributor, NID_IDLE, 0);
    EXPECT_EQ(distributor->UnregisterAllClients(), S_OK);
    EXPECT_EQ(distributor->GetRegistrationCount(), 0);
    EXPECT_FALSE(distributor->IsClientRegistered(a));
    EXPECT_EQ(b->GetSubscriptionCount(), 0);
    // The fixture's own reference is the only one left, so the ended subscriptions have given
    // theirs back.
    EXPECT_EQ(distributor->GetReferenceCount(), 1);
}

// A distributor that delivers on a worker thread while the test's thread changes its registrations.
TEST(LockedDistributorTest, DeliveriesOnAnotherThreadAndRegistrationChangesTakeTurns) {
    const RCPtr<LNotificationDistributor> distributor = LNotificationDistributor::Create();
    // Must come before the worker starts, since from then on two threads use the distributor.
    distributor->EnableLock();
    // Written by the worker during its deliveries, so the test reads it only after the join.
    DeliveryLog steadyLog;
    const RCPtr<LRecorder> steady = LRecorder::Create("S", &steadyLog);
    steady->Subscribe(distributor, kDistributedName, 0);
    std::atomic<bool> stop{false};
    std::latch started(1);
    std::jthread worker([&] {
        const RCPtr<LNotification> notification = MakeNotification(kDistributedName);
        started.count_down();
        while (!stop.load())
            distributor->Notify(notification);
    });
    // Makes sure that the worker is running before the first visitor registers, so that the rounds
    // meet deliveries in progress.
    started.wait();
    std::atomic<int> received{0};
    for (int round = 0; round < 200; ++round) {
        // Each visitor has its own log, which goes at the end of the round. A call made after
        // Unsubscribe would write to a log that no longer exists.
        DeliveryLog log;
        const RCPtr<LRecorder> visitor = LRecorder::Create("V", &log);
        visitor->action = [&](LRecorder&, const auto&) {
            received.fetch_add(1);
        };
        visitor->Subscribe(distributor, kDistributedName, 0);
        visitor->Unsubscribe(distributor, InternNotificationID(kDistributedName));
        // Once unsubscribed, the visitor is not called again: its log may be read and dropped.
        const int seen = received.load();
        // Each call adds one log entry and one to received, so the two agree only if no call is
        // half done. Both may be 0, when no delivery fell between Subscribe and Unsubscribe.
        EXPECT_EQ(static_cast<int>(log.size()), seen);
        received.store(0);
    }
    stop.store(true);
    // Setting stop only asks the worker to end; the join makes sure that its last delivery is over
    // before the log is read.
    worker.join();
    EXPECT_FALSE(steadyLog.empty());
}

} // namespace
} // namespace OV
