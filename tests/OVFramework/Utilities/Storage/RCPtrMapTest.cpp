/*
 * Checks a map whose keys and values are reference-counted objects and whose keys are matched by
 * identity, not by content. The map holds a reference to each key and value, which the tests
 * follow through reference counts and a log of deleted probes. A lookup without a match answers a
 * shared null object, so its result can be used as a reference either way.
 */
#include "OVFramework/Utilities/Storage/RCPtrMap.h"
#include "tests/OVFramework/Utilities/Storage/Probe.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV {
namespace {

// A key whose LRefCountedObject part does not start the object.
class Named {
public:
    virtual ~Named() = default;
    virtual int Name() const { return 1; }
};
// Named comes first and has virtual functions, so a pointer to the LRefCountedObject part holds a
// different address from a pointer to the whole object.
class LMultiKey : public Named, public LRefCountedObject {};

using Map = RCPtrMap<LProbe, LProbe, 8>;

class RCPtrMapTest : public testing::Test {
protected:
    RCPtr<LProbe> MakeProbe(int number) { return RCPtr<LProbe>(new LProbe(number, &deletions)); }

    // Declared before the map, so it outlives the values that are deleted with the map.
    std::vector<int> deletions;
    Map map;
};

TEST_F(RCPtrMapTest, AKeyWithoutAPairGivesTheNullValue) {
    const RCPtr<LProbe> key = MakeProbe(1);
    // Comparing addresses shows that the answer is the shared null itself and not a temporary
    // copy.
    EXPECT_EQ(&map.GetValue(key), &RCPtr<LProbe>::Null());
    EXPECT_EQ(&map.FindPair(key), (&RCPtr<RCPtrMapPair<LProbe, LProbe>>::Null()));
}

TEST_F(RCPtrMapTest, SetValueTwiceKeepsTheSecondValue) {
    const RCPtr<LProbe> key = MakeProbe(1);
    EXPECT_TRUE(map.SetValue(key, MakeProbe(10)));
    EXPECT_FALSE(map.SetValue(key, MakeProbe(20)));
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(map.GetValue(key)->number, 20);
    // Replacing the value drops the map's reference to the first one, which had no other holder.
    EXPECT_EQ(deletions, std::vector<int>{10});
    // The map holds the key object, so its address cannot be taken by another object.
    EXPECT_EQ(key->GetReferenceCount(), 2);
}

TEST_F(RCPtrMapTest, KeysAreObjectsNotTheirContents) {
    const RCPtr<LProbe> key = MakeProbe(1);
    const RCPtr<LProbe> twin = MakeProbe(1);
    map.SetValue(key, MakeProbe(10));
    EXPECT_FALSE(map.GetValue(twin));
    EXPECT_TRUE(map.SetValue(twin, MakeProbe(11)));
    EXPECT_EQ(map.GetValue(key)->number, 10);
    EXPECT_EQ(map.GetValue(twin)->number, 11);
}

TEST_F(RCPtrMapTest, RemoveKeyAndRemoveAllReleaseThePairs) {
    const RCPtr<LProbe> first = MakeProbe(1);
    const RCPtr<LProbe> second = MakeProbe(2);
    map.SetValue(first, MakeProbe(10));
    map.SetValue(second, MakeProbe(20));
    EXPECT_TRUE(map.RemoveKey(first));
    EXPECT_FALSE(map.RemoveKey(first));
    // Only the value is deleted; the key lives on through the test's own reference, and its count
    // falls back to one.
    EXPECT_EQ(deletions, std::vector<int>{10});
    EXPECT_EQ(first->GetReferenceCount(), 1);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(deletions, (std::vector<int>{10, 20}));
    EXPECT_EQ(second->GetReferenceCount(), 1);
}

TEST(RCPtrMapIdentityTest, AnObjectIsFoundThroughAnyOfItsPointerTypes) {
    RCPtrMap<LMultiKey, LProbe, 8> map;
    const RCPtr<LMultiKey> key(new LMultiKey);
    map.SetValue(key, RCPtr<LProbe>(new LProbe(5)));
    const ConstRCPtr<LRefCountedObject> base = key;
    // The base pointer has another address than the one the pair was stored under, so the lookup
    // must bring both to one common identity.
    ASSERT_TRUE(map.FindPair(base));
    EXPECT_EQ(map.FindPair(base)->value->number, 5);
    EXPECT_TRUE(map.RemoveKey(base));
    EXPECT_FALSE(map.GetValue(key));
}

TEST(RCPtrMapIdentityTest, APairPrintsItsKeyObject) {
    using Pair = RCPtrMapPair<LProbe, LProbe>;
    EXPECT_EQ(Pair::Create(RCPtr<LProbe>(new LProbe(1)), nullptr)->ToString(), WString(u"class OV::LProbe"));
    // A null key has no object to name, so the text is empty.
    EXPECT_EQ(Pair::Create(nullptr, nullptr)->ToString(), WString());
}

} // namespace
} // namespace OV
