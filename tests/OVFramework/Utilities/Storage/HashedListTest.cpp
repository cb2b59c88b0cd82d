/*
 * Exercises a hashed list in two forms: glyph records held by value under a Long key, and
 * reference-counted probes under an int key. GetBits picks one of 256 buckets from a key, and the
 * tests choose keys that share a bucket or lie in neighbouring ones. Each probe from the fixture
 * logs its number when it is deleted, so the log shows when the list gives up its reference.
 */
#include "OVFramework/Utilities/Storage/HashedList.h"
#include "OVFramework/Utilities/Storage/KeyFunctions.h"
#include "OVFramework/Utilities/Storage/Long.h"
#include "tests/OVFramework/Utilities/Storage/Probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace OV {
namespace {

// A glyph-like record whose first field is its key.
struct Glyph {
    Long id;
    int advance;

    static Long GetUniqueID(const Glyph& glyph) { return glyph.id; }
};

using GlyphTable = HashedList<Glyph, Long, &Glyph::GetUniqueID, 8, &GetBits<8, 0, Long>>;

int GetNumber(const RCPtr<LProbe>& probe) {
    return probe->number;
}

using ProbeList = HashedList<RCPtr<LProbe>, int, &GetNumber, 8, &GetBits<8, 4, int>>;

class HashedListTest : public testing::Test {
protected:
    RCPtr<LProbe> MakeProbe(int number) { return RCPtr<LProbe>(new LProbe(number, &deletions)); }

    // Declared before the list and so destroyed after it: probes released by the list's destructor
    // still write here.
    std::vector<int> deletions;
    ProbeList list;
};

TEST(GetBitsTest, TakesEightBitsAfterTheShift) {
    struct Case {
        int key;
        uint32_t bucket;
    };
    // The shift drops the low four bits and the mask keeps the next eight: 4095 >> 4 is 255, while
    // 4096 >> 4 is 256 and wraps to bucket 0. A negative key still lands within range.
    for (const Case& c :
         {Case{0, 0}, Case{15, 0}, Case{16, 1}, Case{4095, 255}, Case{4096, 0}, Case{-1, 255}})
        EXPECT_EQ((GetBits<8, 4, int>(c.key)), c.bucket) << c.key;
    EXPECT_EQ((GetBits<8, 0, Long>(5)), 5u);
    // 261 is 256 + 5, so it shares bucket 5 with key 5. The glyph test below relies on this
    // collision.
    EXPECT_EQ((GetBits<8, 0, Long>(261)), 5u);
    // Addresses keep all their bits: only bits 4 to 11 choose the bucket.
    EXPECT_EQ((GetBits<8, 4, uintptr_t>(uintptr_t{0x1234'5678'9ABC})), 0xABu);
}

TEST(HashedListGlyphTest, KeysOfOneBucketStayApart) {
    GlyphTable table;
    EXPECT_TRUE(table.Add({5, 50}));
    EXPECT_TRUE(table.Add({261, 2610}));
    const Glyph none{0, -1};
    EXPECT_EQ(table.Find(5, none).advance, 50);
    EXPECT_EQ(table.Find(261, none).advance, 2610);
    EXPECT_TRUE(table.Remove(5));
    // Comparing addresses proves that the default itself came back, not an equal copy or a
    // leftover glyph.
    EXPECT_EQ(&table.Find(5, none), &none);
    EXPECT_EQ(table.Find(261, none).advance, 2610);
    EXPECT_EQ(table.GetCount(), 1);
}

TEST(HashedListGlyphTest, APairPrintsTheNameOfItsKeyType) {
    EXPECT_EQ(GlyphTable::Pair::Create(7, {7, 1})->ToString(), WString(u"long"));
    EXPECT_EQ(ProbeList::Pair::Create(7, nullptr)->ToString(), WString(u"int"));
}

TEST_F(HashedListTest, AddOfAKnownKeyReplacesOnlyTheValue) {
    RCPtr<LProbe> first = MakeProbe(3);
    RCPtr<LProbe> second = MakeProbe(3);
    EXPECT_TRUE(list.Add(first));
    EXPECT_FALSE(list.Add(second));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Find(3, nullptr), second);
    // The list has dropped the replaced probe, leaving the local pointer alone. The second probe
    // is held by the local and the list, hence 2.
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(second->GetReferenceCount(), 2);
    EXPECT_FALSE(list.Add(second)); // the same pointer again changes nothing
    EXPECT_EQ(second->GetReferenceCount(), 2);
}

TEST_F(HashedListTest, FindOfAnAbsentKeyAnswersTheDefaultObjectItself) {
    list.Add(MakeProbe(1));
    const RCPtr<LProbe> fallback = MakeProbe(99);
    EXPECT_EQ(&list.Find(2, fallback), &fallback);
    EXPECT_EQ(&list.Find(17, fallback), &fallback); // the same bucket as 1 holds no 17
    EXPECT_EQ(list.Find(1, fallback)->number, 1);
}

TEST_F(HashedListTest, RemoveReleasesThePairAndOnlyThatOne) {
    // Keys 0 and 15 share bucket 0, and 16 lies in bucket 1. The absent 31 also maps to bucket 1,
    // so its removal must compare keys and not just find the bucket occupied.
    for (int number : {0, 15, 16})
        list.Add(MakeProbe(number));
    EXPECT_FALSE(list.Remove(31));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(deletions.empty());
    EXPECT_TRUE(list.Remove(15));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(deletions, std::vector<int>{15});
    EXPECT_FALSE(list.Remove(15));
    EXPECT_EQ(list.Find(0, nullptr)->number, 0);
    EXPECT_EQ(list.Find(16, nullptr)->number, 16);
}

TEST_F(HashedListTest, RemoveAllReleasesEveryPair) {
    // The multiples of 7 from 0 to 595 make 86 probes, with two or three in each bucket they
    // reach.
    for (int number = 0; number < 600; number += 7)
        list.Add(MakeProbe(number));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(deletions.size(), 86u);
    for (int number = 0; number < 600; number += 7)
        EXPECT_FALSE(list.Find(number, nullptr)) << number;
    // The emptied list must still accept a key it held before, and as a new one.
    EXPECT_TRUE(list.Add(MakeProbe(0)));
}

TEST_F(HashedListTest, DestructionReleasesEveryPair) {
    {
        ProbeList local;
        for (int number : {1, 2, 300})
            local.Add(MakeProbe(number));
    }
    // Sorted because the order in which the destructor releases pairs is not part of what is
    // checked.
    std::sort(deletions.begin(), deletions.end());
    EXPECT_EQ(deletions, (std::vector<int>{1, 2, 300}));
}

} // namespace
} // namespace OV
