/*
 * Exercises a table that maps a sender and an identifier to a member function of its owner, and
 * the scope object that takes one entry out for a while. A notification reaches the table in one
 * of two ways: a test calls HandleNotification directly, or a distributor notifies the owner,
 * whose Receive passes it on. The result shows what ran: 11 or 22 for the two operations, 0 when
 * no entry matched. The fixture gives each test a new owner and distributor, so the table and the
 * subscriptions start out empty.
 */
#include "OVFramework/Notification/NotificationHandler.h"
#include "OVFramework/Notification/IndexedDataParam.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Notification/NotificationQueue.h"
#include "OVFramework/Notification/TextValidationParams.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace OV {

// An owner that passes what it receives to its handler and forgets an entry when it unsubscribes, as
// the controls do.
class LOwner : public LNotificationClient {
public:
    // The handler is the first member to be built, before calls and the counters exist, so at this
    // point only the address of the owner may be used.
    LOwner() : handler(LNotificationHandler<LOwner>::Create(this)) {}

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override {
        ++received;
        lastResult = handler->HandleNotification(sender, notification);
    }
    // Both steps are needed: UnregisterHandler only drops the table entry, and the base call is
    // what ends the subscription at the sender.
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override {
        handler->UnregisterHandler(sender, id);
        return LNotificationClient::Unsubscribe(sender, id);
    }

    // The two operations return different non-zero numbers, so the result of HandleNotification
    // alone tells which one ran.
    int OnFirst(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
        calls.push_back("first");
        return 11;
    }
    int OnSecond(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
        calls.push_back("second");
        return 22;
    }

    const RCPtr<LNotificationHandler<LOwner>> handler;
    std::vector<std::string> calls;
    int received = 0;
    int lastResult = -1;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LOwner);

namespace OV {
namespace {

constexpr const char16_t* kHandledName = u"TEST_HANDLED";

class HandlerTest : public testing::Test {
protected:
    // Members are built in the order of declaration and handler is read from owner, so owner has
    // to stay above it. The extra reference keeps the table alive after a test has released the
    // owner.
    RCPtr<LOwner> owner{new LOwner()};
    RCPtr<LNotificationDistributor> sender = LNotificationDistributor::Create();
    RCPtr<LNotificationHandler<LOwner>> handler = owner->handler;
};

TEST_F(HandlerTest, AnEmptySenderIsRefusedAndNothingIsRecorded) {
    // The refusals differ: a null sender gives E_INVALIDARG, an empty name gives E_FAIL. Neither
    // may leave a subscription behind.
    EXPECT_EQ(handler->RegisterHandler(&LOwner::OnFirst, nullptr, kHandledName), E_INVALIDARG);
    EXPECT_EQ(handler->RegisterHandler(&LOwner::OnFirst, sender, u""), E_FAIL);
    EXPECT_EQ(owner->GetSubscriptionCount(), 0);
    // A null sender is the key of the any-sender entries, so this also shows that the refused
    // registration did not end up there.
    EXPECT_FALSE(handler->HasHandler(nullptr, kHandledName));
    EXPECT_FALSE(handler->HasHandler(sender, kHandledName));
}

TEST_F(HandlerTest, TheFirstOperationStaysAndTheFlagsFollowTheLastRegistration) {
    EXPECT_EQ(handler->RegisterHandler(&LOwner::OnFirst, sender, kHandledName, 0), S_OK);
    // S_OK does not mean that OnSecond is in use. The pair already has an entry, so only its flags
    // change, from 0 to LatestOnly.
    EXPECT_EQ(handler->RegisterHandler(&LOwner::OnSecond, sender, kHandledName,
                                       LNotificationDistributor::LatestOnly),
              S_OK);
    // A direct call skips the distributor, so the LatestOnly flag does not hold this unposted
    // notification back.
    EXPECT_EQ(handler->HandleNotification(sender, MakeNotification(kHandledName)), 11);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"first"});
    LNotificationHandler<LOwner>::Operation entry = nullptr;
    int32_t flags = 0;
    EXPECT_EQ(handler->GetHandlerEntry(sender, kHandledName, entry, flags), S_OK);
    EXPECT_EQ(entry, &LOwner::OnFirst);
    EXPECT_EQ(flags, LNotificationDistributor::LatestOnly);
}

TEST_F(HandlerTest, DispatchNeedsTheExactSenderAndIdentifier) {
    const RCPtr<LNotificationDistributor> other = LNotificationDistributor::Create();
    handler->RegisterHandler(&LOwner::OnFirst, sender, kHandledName);
    handler->RegisterAnySenderHandler(&LOwner::OnSecond, kHandledName);
    EXPECT_EQ(handler->RegisterAnySenderHandler(&LOwner::OnSecond, nullptr), E_FAIL);
    struct Case {
        const char* what;
        RCPtr<LNotificationDistributor> from;
        const char16_t* name;
        int result;
    };
    // The table holds (sender, name) for OnFirst and (null, name) for OnSecond. The third case
    // asks for (other, name), which equals neither key, so the result is 0 and not 22.
    const std::vector<Case> cases = {
        {"its own sender", sender, kHandledName, 11},
        {"handed over without a sender", nullptr, kHandledName, 22},
        {"another sender: no fallback to the any-sender entry", other, kHandledName, 0},
        {"another identifier", sender, u"TEST_NOT_HANDLED", 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        EXPECT_EQ(handler->HandleNotification(testCase.from, MakeNotification(testCase.name)),
                  testCase.result);
    }
    EXPECT_EQ(handler->HandleNotification(sender, nullptr), 0);
}

TEST_F(HandlerTest, UnregisteringForgetsTheEntryButKeepsTheSubscription) {
    handler->RegisterHandler(&LOwner::OnFirst, sender, kHandledName);
    // The first call removes the entry and the second finds none, hence true and then false. The
    // owner stays subscribed, so the count below is still 1.
    EXPECT_TRUE(handler->UnregisterHandler(sender, kHandledName));
    EXPECT_FALSE(handler->UnregisterHandler(sender, kHandledName));
    EXPECT_FALSE(handler->HasHandler(sender, kHandledName));
    EXPECT_EQ(owner->GetSubscriptionCount(), 1);
    LNotificationHandler<LOwner>::Operation entry = nullptr;
    int32_t flags = 0;
    EXPECT_EQ(handler->GetHandlerEntry(sender, kHandledName, entry, flags), E_FAIL);
}

TEST_F(HandlerTest, ADisablerSilencesTheSenderForItsScope) {
    // Each round registers at a distributor of its own, so the flags of the first round cannot
    // show up in the second.
    for (int32_t registered : {0, LNotificationDistributor::LatestOnly}) {
        SCOPED_TRACE(registered);
        const RCPtr<LNotificationDistributor> from = LNotificationDistributor::Create();
        handler->RegisterHandler(&LOwner::OnFirst, from, kHandledName, registered);
        owner->received = 0;
        {
            // The entry is gone from here to the end of the block. It then comes back with the
            // flags it had, which the checks after the block compare with the registered ones.
            CAutoNotificationDisabler<LOwner> disabler(handler, from, kHandledName);
            EXPECT_EQ(from->Notify(MakeNotification(kHandledName)), S_FALSE);
            EXPECT_EQ(owner->received, 0);
            EXPECT_FALSE(handler->HasHandler(from, kHandledName));
        }
        EXPECT_TRUE(handler->HasHandler(from, kHandledName));
        // Neither round expects -1, so a call that left flags untouched would be noticed.
        int32_t flags = -1;
        EXPECT_EQ(from->GetClientFlags(owner, kHandledName, flags), S_OK);
        EXPECT_EQ(flags, registered);
        // Latest-only registrations take only posted notifications.
        from->Notify(MakeNotification(kHandledName));
        EXPECT_EQ(owner->received, registered == 0 ? 1 : 0);
    }
    // The list is not cleared between the rounds. Only the round with flags 0 gets the direct
    // Notify, so two rounds leave a single "first".
    EXPECT_EQ(owner->calls, std::vector<std::string>{"first"});
}

TEST_F(HandlerTest, ADisablerWithoutAnEntryRaises) {
    // The exception is caught by hand because its text is checked too. FAIL is reached only if the
    // constructor returns normally.
    try {
        CAutoNotificationDisabler<LOwner> disabler(handler, sender, kHandledName);
        FAIL() << "no exception";
    } catch (const FailedResultException& error) {
        EXPECT_STREQ(error.what(),
                     "Failed Result : OVRESULT = 80004005 : "
                     "OV::CAutoNotificationDisabler<class OV::LOwner>::CAutoNotificationDisabler : "
                     "notification\\NotificationHandler : Line 247");
    }
}

TEST_F(HandlerTest, ReleasingTheOwnerEndsItsSubscriptions) {
    handler->RegisterHandler(&LOwner::OnFirst, sender, kHandledName);
    // This drops the last reference to the owner although the fixture still holds its handler. If
    // the handler or the distributor kept the owner alive, the registration count would stay at 1.
    owner = nullptr;
    EXPECT_EQ(sender->GetRegistrationCount(), 0);
    EXPECT_EQ(sender->GetReferenceCount(), 1);
}

// The table of an owner whose notifications arrive on another thread, while the owner changes it.
TEST_F(HandlerTest, TheTableIsReadOnOneThreadAndChangedOnAnother) {
    handler->RegisterHandler(&LOwner::OnFirst, sender, kHandledName);
    std::atomic<bool> stop{false};
    std::atomic<int> handled{0};
    // Without the latch the 300 rounds could be over before the other thread has made its first
    // lookup.
    std::latch started(1);
    std::jthread deliverer([&] {
        const RCPtr<LNotification> notification = MakeNotification(u"TEST_CHANGING");
        started.count_down();
        // No entry has this identifier, so each lookup must miss while the table changes. A single
        // hit would make handled non-zero.
        while (!stop.load())
            handled += handler->HandleNotification(sender, notification) != 0;
    });
    started.wait();
    for (int round = 0; round < 300; ++round) {
        handler->RegisterAnySenderHandler(&LOwner::OnSecond, u"TEST_OTHER_ENTRY");
        handler->UnregisterHandler(nullptr, u"TEST_OTHER_ENTRY");
    }
    // The loop watches this flag and not the stop token of the thread, so the join would never
    // return if the flag were not set first.
    stop.store(true);
    deliverer.join();
    EXPECT_EQ(handled.load(), 0);
    EXPECT_TRUE(handler->HasHandler(sender, kHandledName));
}

TEST(NotificationParamsTest, ParametersKeepWhatTheyWereGiven) {
    const RCPtr<LIndexedDataWithValueParam> checked = LIndexedDataWithValueParam::Create(nullptr, 4, 0.5);
    EXPECT_TRUE(checked->GetData().IsNull());
    EXPECT_EQ(checked->GetIndex(), 4);
    EXPECT_EQ(checked->GetValue(), 0.5);
    const RCPtr<LTextValidationParams> validation = LTextValidationParams::Create(u"12");
    // SetText replaces the current text only: "13" is read back while the initial text stays "12".
    validation->SetText(u"13");
    validation->SetAccepted(false);
    EXPECT_EQ(validation->GetText(), u"13");
    EXPECT_EQ(validation->GetInitialText(), u"12");
    EXPECT_FALSE(validation->IsAccepted());
    EXPECT_TRUE(LTextValidationParams::Create(u"")->IsAccepted());
}

TEST(NotificationParamsTest, TypeNames) {
    const RCPtr<LRefCountedObject> objects[] = {
        LIndexedDataParam::Create(nullptr, 0), LIndexedDataWithValueParam::Create(nullptr, 0, 0),
        LTextValidationParams::Create(u""),    LNotificationDistributor::Create(),
        LNotificationQueue::Create(),
    };
    // Names and objects are matched by index, so both lists must keep the same order and length.
    const char16_t* names[] = {
        u"class OV::LIndexedDataParam",     u"class OV::LIndexedDataWithValueParam",
        u"class OV::LTextValidationParams", u"class OV::LNotificationDistributor",
        u"class OV::LNotificationQueue",
    };
    for (size_t i = 0; i < std::size(objects); ++i)
        EXPECT_EQ(objects[i]->ToString().ToUTF8(), WString(names[i]).ToUTF8());
}

} // namespace
} // namespace OV
