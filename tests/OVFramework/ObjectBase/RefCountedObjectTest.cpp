#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/Holder.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <stdexcept>
#include <thread>

namespace OV {
namespace {

// Holds `held` internal references on itself, as a client subscribed to distributors does, and
// drops them when its last outside reference goes (unless told to keep them).
class CycleProbe : public virtual LRefCountedObject {
public:
    CycleProbe(std::atomic<int>& hookCalls, std::atomic<bool>& deleted)
        : m_hookCalls(hookCalls), m_deleted(deleted) {}
    ~CycleProbe() override { m_deleted = true; }

    void TakeInternalReferences(int count) {
        for (int i = 0; i < count; ++i) {
            AddRef();
            AddInternalReference();
        }
        m_held = count;
    }

    OVRESULT ReleaseInternalReferences() override {
        ++m_hookCalls;
        if (m_raise)
            throw std::runtime_error("the hook failed");
        if (m_keepReferences)
            return S_OK;
        while (m_held > 0) {
            --m_held;
            RemoveInternalReference();
            Release();
        }
        return S_OK;
    }

    bool m_keepReferences = false;
    bool m_raise = false;

private:
    std::atomic<int>& m_hookCalls;
    std::atomic<bool>& m_deleted;
    int m_held = 0;
};

struct CycleProbeTest : ::testing::Test {
    std::atomic<int> hookCalls{0};
    std::atomic<bool> deleted{false};
    CycleProbe* probe = new CycleProbe(hookCalls, deleted);
};

TEST_F(CycleProbeTest, FirstPointerCountsOneAndLastOneDeletes) {
    {
        ConstRCPtr<CycleProbe> pointer(probe);
        EXPECT_EQ(probe->GetReferenceCount(), 1);
    }
    EXPECT_TRUE(deleted);
    EXPECT_EQ(hookCalls, 0); // no internal references: the hook never runs
}

TEST_F(CycleProbeTest, LastOutsideReleaseRunsTheHookOnceAndFreesTheCycle) {
    probe->AddRef();
    probe->TakeInternalReferences(2); // count 3, internal 2
    EXPECT_EQ(probe->Release(), 0);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(deleted);
}

TEST_F(CycleProbeTest, HookThatKeepsItsReferencesLeavesTheObjectAlive) {
    probe->AddRef();
    probe->TakeInternalReferences(2);
    probe->m_keepReferences = true;
    EXPECT_EQ(probe->Release(), 2);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_FALSE(deleted);
    probe->m_keepReferences = false;
    probe->Release();
    probe->Release();
    EXPECT_TRUE(deleted);
}

// The release guard is given back when the hook raises, so that the next last release breaks the cycle.
TEST_F(CycleProbeTest, AHookThatRaisesLeavesTheGuardFree) {
    probe->AddRef();
    probe->TakeInternalReferences(1); // count 2, internal 1
    probe->m_raise = true;
    EXPECT_THROW(probe->Release(), std::runtime_error);
    EXPECT_EQ(probe->GetReferenceCount(), 1); // the raising release gave its reference back
    EXPECT_FALSE(deleted);
    probe->m_raise = false;
    probe->AddRef();
    EXPECT_EQ(probe->Release(), 0);
    EXPECT_EQ(hookCalls, 2);
    EXPECT_TRUE(deleted);
}

TEST_F(CycleProbeTest, ReleaseWithOtherOutsideHoldersOnlyDecrements) {
    probe->AddRef();
    probe->AddRef();
    probe->TakeInternalReferences(1); // count 3, internal 1: 3 is not 1 + 1
    EXPECT_EQ(probe->Release(), 2);
    EXPECT_EQ(hookCalls, 0);
    EXPECT_EQ(probe->Release(), 0); // now the last outside one
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(deleted);
}

TEST(RefCountedObject, BaseReleaseInternalReferencesTellsWhetherOnlyOneHolderIsLeft) {
    ConstRCPtr<LRefCountedObject> object(new LRefCountedObject);
    LRefCountedObject* raw = const_cast<LRefCountedObject*>(object.Get());
    EXPECT_EQ(raw->ReleaseInternalReferences(), S_OK);
    ConstRCPtr<LRefCountedObject> second = object;
    EXPECT_EQ(raw->ReleaseInternalReferences(), E_FAIL);
}

TEST(RefCountedObject, SetUnshareableIsRefusedWhileShared) {
    ConstRCPtr<LRefCountedObject> object(new LRefCountedObject);
    LRefCountedObject* raw = const_cast<LRefCountedObject*>(object.Get());
    raw->SetUnshareable(true);
    EXPECT_FALSE(raw->IsShareable());
    raw->SetUnshareable(false);

    ConstRCPtr<LRefCountedObject> second = object;
    try {
        raw->SetUnshareable(true);
        FAIL() << "expected a refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(
            e.what(),
            "Runtime Error : OV::LRefCountedObject::SetUnshareable : ObjectBase\\RefCountedObject : Line 29");
    }
    EXPECT_TRUE(raw->IsShareable());
    EXPECT_NO_THROW(raw->SetUnshareable(false));
}

TEST(RefCountedObject, OperationsNotProvidedRaiseLogicErrors) {
    ConstRCPtr<LRefCountedObject> object(new LRefCountedObject);
    LRefCountedObject* raw = const_cast<LRefCountedObject*>(object.Get());
    try {
        raw->Undo();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(
            e.what(),
            "Logic Error : Undo() not implemented for RefCountedObject : OV::LRefCountedObject::Undo : "
            "objectbase\\RefCountedObject : Line 155");
    }
    auto holder = LHolder<int>::Create(7);
    try {
        holder->CreateCopy();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Logic Error : CreateCopy() not implemented for RefCountedObject : "
                               "OV::LRefCountedObject::CreateCopy : objectbase\\RefCountedObject : Line 228");
    }
    EXPECT_EQ(holder->GetReferenceCount(), 1);
}

TEST(Holder, BoxesACopyOrTheZeroValue) {
    int value = 5;
    auto holder = LHolder<int>::Create(value);
    value = 6;
    EXPECT_EQ(holder->Value(), 5);
    EXPECT_EQ(LHolder<int>::Create()->Value(), 0);
    EXPECT_FALSE(LHolder<bool>::Create()->Value());
}

// Two threads drop the last two outside references at the same moment: exactly one of them must run
// the hook, or the cycle never breaks and the object leaks. Each round hands both threads a batch of objects:
// on a busy machine waking the threads for a round costs milliseconds, dropping an object nanoseconds, so the
// work is counted in objects and the rounds are few. The threads walk the batch from its two ends: walking it
// in one order, the thread that woke first would stay ahead of the other, whereas from both ends they meet
// at an object however far apart they woke.
TEST(RefCountedObjectStress, ConcurrentLastReleasesRunTheHookExactlyOnce) {
    constexpr int kRounds = 625;
    constexpr int kBatch = 16;
    struct Watched {
        std::atomic<int> hookCalls{0};
        std::atomic<bool> deleted{false};
        CycleProbe* probe = nullptr;
    };
    std::array<Watched, kBatch> batch;
    std::barrier start(3);
    std::barrier done(3);
    auto releaser = [&](bool backwards) {
        for (int round = 0; round < kRounds; ++round) {
            start.arrive_and_wait();
            for (int index = 0; index < kBatch; ++index)
                batch[static_cast<size_t>(backwards ? kBatch - 1 - index : index)].probe->Release();
            done.arrive_and_wait();
        }
    };
    std::thread first(releaser, false), second(releaser, true);
    int leaks = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (Watched& watched : batch) {
            watched.hookCalls = 0;
            watched.deleted = false;
            watched.probe = new CycleProbe(watched.hookCalls, watched.deleted);
            watched.probe->AddRef();
            watched.probe->AddRef();
            watched.probe->TakeInternalReferences(1); // two outside holders, one internal reference
        }
        start.arrive_and_wait();
        done.arrive_and_wait();
        for (Watched& watched : batch) {
            if (!watched.deleted) {
                ++leaks;
                watched.probe->Release(); // the stranded internal reference
            }
            EXPECT_LE(watched.hookCalls, 1);
        }
    }
    first.join();
    second.join();
    EXPECT_EQ(leaks, 0);
}

} // namespace
} // namespace OV
