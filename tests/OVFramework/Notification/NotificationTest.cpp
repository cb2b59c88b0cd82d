/*
 * Exercises interning, which turns equal names into one pointer, and the notifications that carry
 * such a pointer along with a data object. Identifiers are compared by address, so the tests check
 * pointer identity across buffers, letter case and threads. Creation runs with the recycling pool
 * off and on, and further tests follow an object into the pool and out again. Pooling is a static
 * setting that outlasts a test, so each test that turns it on restores it by a call or a
 * PoolingScope.
 */
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/Holder.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <string>

#include <set>
#include <thread>
#include <vector>

namespace OV {
namespace {

TEST(NotificationIDTest, TheSameTextFromTwoBuffersInternsToOnePointer) {
    const std::u16string first = u"TEST_INTERN_TWICE";
    const std::u16string second = first;
    const NotificationID id = InternNotificationID(first.c_str());
    ASSERT_NE(id, nullptr);
    // The identifier points to the table's own copy of the text, so it stays usable after the
    // caller's buffer is gone.
    EXPECT_NE(id, first.c_str());
    EXPECT_EQ(InternNotificationID(second.c_str()), id);
    EXPECT_EQ(InternNotificationID(id), id);
    EXPECT_EQ(GetNotificationName(id), first.c_str());
    EXPECT_EQ(GetNotificationName(id).GetBuffer(), id); // shares the entry's buffer
}

TEST(NotificationIDTest, EmptyNamesAndCase) {
    // Null and empty text both give null, so null stands for "no identifier" and never for a
    // stored name.
    EXPECT_EQ(InternNotificationID(nullptr), nullptr);
    EXPECT_EQ(InternNotificationID(u""), nullptr);
    EXPECT_NE(InternNotificationID(u"TEST_CASE_NAME"), InternNotificationID(u"test_case_name"));
}

TEST(NotificationIDTest, ANameOfAPointerOutsideTheTableIsEmpty) {
    // The lookup goes by address, not by text, so a pointer that interning did not return has no
    // name, whatever it points to.
    static const char16_t neverInterned[] = u"TEST_NEVER_INTERNED";
    EXPECT_TRUE(GetNotificationName(neverInterned).IsEmpty());
    EXPECT_TRUE(GetNotificationName(nullptr).IsEmpty());
}

TEST(NotificationIDTest, StoredNamesInternOnFirstUse) {
    const NotificationID idle = NID_IDLE;
    EXPECT_EQ(idle, InternNotificationID(u"NID_IDLE"));
    // The text has to match the constant letter for letter, since another spelling would intern to
    // another identifier.
    EXPECT_EQ(NameOf(NID_VISIBLITY_CONDITION_CHANGE), "NID_VISIBLITY_CONDITION_CHANGE");
}

TEST(NotificationIDTest, ThreadsInterningTheSameNamesGetOneIdentifierEach) {
    constexpr int kThreads = 8;
    const std::vector<std::u16string> names = {u"TEST_THREAD_A", u"TEST_THREAD_B", u"TEST_THREAD_C"};
    // Each thread fills a set of its own, so the sets need no lock.
    std::vector<std::set<NotificationID>> seen(kThreads);
    {
        PoolingScope pooling;
        // Declared after the pooling scope, the threads are joined before it ends, and also before
        // the sets are read below.
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                for (int round = 0; round < 200; ++round) {
                    // A new buffer in each round makes sure that equal identifiers come from equal
                    // text and not from a shared address.
                    const std::u16string copy = names[round % names.size()];
                    const RCPtr<LNotification> notification = MakeNotification(copy.c_str());
                    seen[thread].insert(notification->GetID());
                }
            });
        }
    }
    for (const auto& ids : seen)
        EXPECT_EQ(ids, seen[0]);
    EXPECT_EQ(seen[0].size(), names.size());
}

class NotificationCreateTest : public testing::TestWithParam<bool> {};

TEST_P(NotificationCreateTest, AnEmptyNameGivesNoNotification) {
    LNotification::SetPoolingEnabled(GetParam());
    // The variable starts with a valid notification, so a null result cannot be left over from an
    // empty start.
    RCPtr<LNotification> out = MakeNotification(u"TEST_SOMETHING");
    EXPECT_TRUE(LNotification::Create(out, nullptr).IsNull());
    EXPECT_TRUE(LNotification::Create(out, u"").IsNull());
    LNotification::SetPoolingEnabled(false);
}

TEST_P(NotificationCreateTest, CarriesItsIdentifierAndData) {
    LNotification::SetPoolingEnabled(GetParam());
    const RCPtr<LHolder<int>> data = LHolder<int>::Create(5);
    const RCPtr<LNotification> notification = MakeNotification(NID_VALUE_CHANGE, data);
    EXPECT_EQ(notification->GetID(), NID_VALUE_CHANGE);
    EXPECT_EQ(notification->GetData().Get(), static_cast<LRefCountedObject*>(data.Get()));
    EXPECT_FALSE(notification->IsQueued());
    LNotification::SetPoolingEnabled(false);
}

INSTANTIATE_TEST_SUITE_P(PoolingOffAndOn, NotificationCreateTest, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "PoolingOn" : "PoolingOff");
});

TEST(NotificationPoolTest, ARecycledNotificationDropsItsDataAndComesBackWithNewOnes) {
    PoolingScope pooling;
    const RCPtr<LHolder<int>> oldData = LHolder<int>::Create(1);
    RCPtr<LNotification> notification = MakeNotification(NID_MOUSE_MOVE, oldData);
    // Kept only to compare addresses. A counted reference would stop the reset below from sending
    // the object to the pool.
    const LNotification* recycled = notification.Get();
    const uint32_t pooledBefore = LNotification::GetPooledCount();
    notification = nullptr;
    EXPECT_EQ(LNotification::GetPooledCount(), pooledBefore + 1);
    EXPECT_EQ(oldData->GetReferenceCount(), 1); // the pooled notification let go of it

    const RCPtr<LHolder<int>> newData = LHolder<int>::Create(2);
    notification = MakeNotification(NID_MOUSE_UP, newData);
    EXPECT_EQ(notification.Get(), recycled);
    EXPECT_EQ(notification->GetReferenceCount(), 1) << "the pool handed its reference over";
    EXPECT_EQ(notification->GetID(), NID_MOUSE_UP);
    EXPECT_EQ(notification->GetData().Get(), static_cast<LRefCountedObject*>(newData.Get()));
}

TEST(NotificationPoolTest, SwitchingPoolingOffEmptiesThePool) {
    LNotification::SetPoolingEnabled(true);
    // Each result is dropped at once and may be reused by the next round, so the test asks for
    // more than 0 pooled, not for 3.
    for (int i = 0; i < 3; ++i)
        MakeNotification(NID_MOUSE_MOVE);
    EXPECT_GT(LNotification::GetPooledCount(), 0u);
    LNotification::SetPoolingEnabled(false);
    EXPECT_EQ(LNotification::GetPooledCount(), 0u);
    // With pooling off, a released notification must not enter the pool, so the count stays at 0.
    MakeNotification(NID_MOUSE_MOVE);
    EXPECT_EQ(LNotification::GetPooledCount(), 0u);
}

TEST(NotificationTypeNameTest, ClassesPrintTheirRegisteredNames) {
    EXPECT_EQ(MakeNotification(NID_IDLE)->ToString(), u"class OV::LNotification");
}

} // namespace
} // namespace OV
