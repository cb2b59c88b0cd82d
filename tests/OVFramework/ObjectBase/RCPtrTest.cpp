#include "OVFramework/ObjectBase/Holder.h"
#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

class Counted : public virtual LRefCountedObject {
public:
    explicit Counted(int* deletions = nullptr) : m_deletions(deletions) {}
    Counted(const Counted& other) : LRefCountedObject(other), m_deletions(other.m_deletions) {}
    ~Counted() override {
        if (m_deletions)
            ++*m_deletions;
    }

private:
    int* m_deletions;
};

class Derived : public Counted {};
class Unrelated : public virtual LRefCountedObject {};

// A copyable object, as the buffers are.
class Copyable : public Counted {
public:
    using Counted::Counted;
    ConstRCPtr<LRefCountedObject> CreateCopy() const override {
        return ConstRCPtr<LRefCountedObject>(new Copyable(*this));
    }
};

// Hands back a copy of the wrong type.
class WrongCopy : public Counted {
public:
    ConstRCPtr<LRefCountedObject> CreateCopy() const override {
        return ConstRCPtr<LRefCountedObject>(new Unrelated);
    }
};

} // namespace
} // namespace OV

// A registered spelling that differs from the C++ name shows that the text comes from the registration.
OV_TYPE_NAME_TEXT(OV::WrongCopy, "class OV::WrongCopyName");

namespace OV {
namespace {

int Count(const LRefCountedObject* object) {
    return object->GetReferenceCount();
}
LRefCountedObject* Writable(const LRefCountedObject* object) {
    return const_cast<LRefCountedObject*>(object);
}

TEST(RCPtr, SelfAssignmentAndSamePointeeChangeNoCount) {
    RCPtr<Counted> a(new Counted);
    RCPtr<Counted> b = a;
    EXPECT_EQ(Count(a.Get()), 2);
    auto& alias = a;
    a = alias;
    a = b;
    EXPECT_EQ(Count(a.Get()), 2);
}

TEST(RCPtr, AnAdoptedReferenceIsTheOneTheObjectCountedAlready) {
    int deletions = 0;
    auto* object = new Counted(&deletions);
    object->AddRef(); // held as a plain pointer
    {
        const RCPtr<Counted> adopted = RCPtr<Counted>::Adopt(object);
        EXPECT_EQ(Count(object), 1);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(RCPtr, AssignmentTakesTheNewObjectBeforeReleasingTheOld) {
    int deletions = 0;
    RCPtr<Counted> a(new Counted(&deletions));
    RCPtr<Counted> b(new Counted(&deletions));
    a = b;
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(Count(b.Get()), 2);
    a = nullptr;
    EXPECT_EQ(Count(b.Get()), 1);
    b = RCPtr<Counted>();
    EXPECT_EQ(deletions, 2);
}

TEST(RCPtr, ConversionFollowsDynamicCastRules) {
    RCPtr<Counted> derived(new Derived);
    EXPECT_TRUE(DynamicRCPtrCast<Derived>(derived));
    EXPECT_EQ(Count(derived.Get()), 1); // the temporary gave its reference back

    RCPtr<LRefCountedObject> unrelated(new Unrelated);
    RCPtr<Counted> converted = DynamicRCPtrCast<Counted>(unrelated);
    EXPECT_FALSE(converted);
    EXPECT_EQ(Count(unrelated.Get()), 1);

    RCPtr<Counted> assigned(new Counted);
    assigned = unrelated; // assignment from another class converts the same way
    EXPECT_FALSE(assigned);
    EXPECT_EQ(Count(unrelated.Get()), 1);

    ConstRCPtr<LRefCountedObject> base = derived; // to a base class always
    EXPECT_EQ(Count(derived.Get()), 2);
}

TEST(RCPtr, CopyingAnUnshareableObjectGivesTheNewHolderACopy) {
    RCPtr<Copyable> first(new Copyable);
    RCPtr<Copyable> shared = first;
    EXPECT_EQ(shared.Get(), first.Get()); // shareable objects are shared
    shared = nullptr;

    Writable(first.Get())->SetUnshareable(true);
    RCPtr<Copyable> second = first;
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_EQ(Count(first.Get()), 1);
    EXPECT_EQ(Count(second.Get()), 1);
    EXPECT_TRUE(second->IsShareable());
}

TEST(RCPtr, UnshareOnTheOnlyHolderDoesNothing) {
    RCPtr<Copyable> only(new Copyable);
    Writable(only.Get())->SetUnshareable(true);
    const Copyable* before = only.Get();
    only.Unshare();
    EXPECT_EQ(only.Get(), before);
}

TEST(RCPtr, CopyOfTheWrongTypeLeavesNullAndRaises) {
    RCPtr<WrongCopy> first(new WrongCopy);
    Writable(first.Get())->SetUnshareable(true);
    RCPtr<WrongCopy> second;
    try {
        second = first;
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(
            e.what(),
            "Logic Error : class OV::WrongCopyName : OV::ConstRCPtr<class OV::WrongCopyName>::Unshare : "
            "objectbase\\RefCountedObject : Line 369");
    }
    EXPECT_FALSE(second);
    EXPECT_EQ(Count(first.Get()), 1);
}

TEST(RCPtr, AnUncopyableObjectRaisesAndTheFailedConstructorLetsGo) {
    auto holder = LHolder<int>::Create(1);
    Writable(holder.Get())->SetUnshareable(true);
    try {
        ConstRCPtr<LHolder<int>> second = holder;
        FAIL();
    } catch (const std::logic_error& e) {
        // the holder's own CreateCopy is the base one and its text passes through unchanged
        EXPECT_STREQ(e.what(), "Logic Error : CreateCopy() not implemented for RefCountedObject : "
                               "OV::LRefCountedObject::CreateCopy : objectbase\\RefCountedObject : Line 228");
    }
    EXPECT_EQ(Count(holder.Get()), 1); // the failed constructor gave its reference back
    EXPECT_EQ(TemplateTypeName("OV::ConstRCPtr", {TypeName<LHolder<int>>::Get()}),
              "OV::ConstRCPtr<class OV::LHolder<int> >");
}

// The pointer keeps the object it was taking, as the copy failed, and gives its old object back.
TEST(RCPtr, AnAssignmentWhoseCopyRaisesStillGivesUpTheOldObject) {
    int deletions = 0;
    RCPtr<Counted> target(new Counted(&deletions));
    RCPtr<Counted> locked(new Counted(&deletions));
    Writable(locked.Get())->SetUnshareable(true);
    EXPECT_THROW(target = locked, std::logic_error); // Counted has no copy
    EXPECT_EQ(target.Get(), locked.Get());
    EXPECT_EQ(deletions, 1);
}

TEST(RCPtr, NullPointersAreStaticAndEmpty) {
    EXPECT_FALSE(RCPtr<Counted>::Null());
    EXPECT_EQ(&RCPtr<Counted>::Null(), &RCPtr<Counted>::Null());
    EXPECT_FALSE(ConstRCPtr<Counted>::Null());
}

} // namespace
} // namespace OV
